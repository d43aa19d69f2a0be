/*
 * Keeps the rules of a power-up match: a capped charge per player and a list of timed effects.
 * Charge comes in through add_ki; activate empties it and turns a power into an effect, which tick
 * shortens until it is dropped or consume takes it early. The team_has, player_has and victim_of
 * queries read that same list. pack and unpack carry both vectors as JSON, and the limits unpack
 * enforces match what activate and tick can produce, so a change to one side has to be made on the
 * other too.
 */
#include "src/game/chaos/chaos.hpp"

#include <algorithm>

namespace tarku {

// Indexed by Who, so the order must follow BALL, SELF, TEAM, RIVALS.
const std::array<std::string_view, 4> Chaos::WHO_NAMES{
    "Ataque (as bolas do seu time)", "Você", "Defesa do seu time", "Zoeira (no time adversário)"};

// Indexed by Power: entry n describes enum value n, and a power inserted in one place but not the
// other shifts every later name, duration and colour. A trailing true sets once; those entries
// take ONCE_MAX_SECONDS as their waiting time, which is also the longest duration here and the
// bound unpack checks against.
const std::array<Chaos::PowerInfo, Chaos::POWER_COUNT> Chaos::POWERS{{
    {"Cortada Flamejante", BALL, 15, 0xff7a1a,
     "Saques, cortadas e bolas passadas do seu time saem em chamas e bem mais rápidas. Quem defende é jogado para trás e erra mais."},
    {"Bola Fantasma", BALL, 15, 0xb9c6ff,
     "Passou a rede, a bola do seu time some. Só a sombra no chão continua aparecendo."},
    {"Bola de Chumbo", BALL, 15, 0x8a93a6, "Passou a rede, a bola do seu time despenca com gravidade 3x."},
    {"Bola Banana", BALL, 15, 0xffe14d, "As bolas do seu time fazem uma curva enorme para o lado no meio do caminho."},
    {"Multibola", BALL, 15, 0x6fe3ff,
     "Cada bola que o seu time manda vira três. Só uma é de verdade; as falsas fazem puf no chão."},
    {"Teleporte", BALL, 15, 0xc86bff,
     "Logo depois da rede, a bola do seu time some e reaparece do outro lado da quadra deles."},
    {"Gigante", SELF, 15, 0x7bd36a, "Você fica gigante: alcança muito mais longe e o seu bloqueio vira uma muralha."},
    {"Turbo", SELF, 12, 0xffd23f, "Você corre quase o dobro, deixando um rastro."},
    {"Ímã", SELF, 15, 0xff5470, "A bola é puxada para você: o seu alcance quase dobra."},
    {"Cama Elástica", TEAM, ONCE_MAX_SECONDS, 0x3ddc97,
     "A próxima bola que cair dentro da sua quadra quica de volta para cima em vez de virar ponto.", true},
    {"Paredão", TEAM, ONCE_MAX_SECONDS, 0xc0693a,
     "Sobe um muro de tijolos na rede: a próxima bola do adversário bate nele e volta para o chão deles.", true},
    {"Formiguinha", RIVALS, 12, 0xa0703c, "O time adversário encolhe: perninha curta, pulo baixo e alcance pequeno."},
    {"Tontura", RIVALS, 8, 0xff9de2,
     "Os controles do time adversário ficam invertidos, com estrelinhas girando na cabeça."},
    {"Sabão", RIVALS, 10, 0x9ee7ff, "O chão do adversário vira sabão: eles escorregam e demoram para frear."},
    {"Cabeção", RIVALS, 12, 0xffb37a,
     "A cabeça de todo mundo do time adversário fica gigante (e tapa a câmera deles)."},
    {"Terremoto", RIVALS, 0, 0xd98b3a, "O lado deles treme e todo mundo cai sentado por um segundo."},
    {"Câmera Maluca", RIVALS, 7, 0x7c8cff, "A câmera do time adversário fica balançando e girando."},
}};

const std::array<Chaos::KiRule, 6> Chaos::KI_RULES{{
    {"Ace (saque direto)", KI_ACE},
    {"Ponto de bloqueio", KI_BLOCK},
    {"Ponto de ataque", KI_KILL},
    {"Assistência (o toque antes do ponto de um colega)", KI_ASSIST},
    {"Defesa (pegou a bola que veio do outro lado e o time seguiu jogando)", KI_DEFENSE},
    {"Perdeu o ponto (cada um do time)", KI_LOST},
}};

// A negative count gives an empty list, after which add_ki returns 0 for every id.
void Chaos::reset(int count) {
    ki.assign(size_t(std::max(count, 0)), 0);
    effects.clear();
}

// Returns the gain after the cap, which can be less than amount: at 90, adding 15 stores 100 and
// returns 10, and a full bar returns 0. Zero and negative amounts are refused, so ki cannot be
// lowered through here.
int Chaos::add_ki(int pid, int amount) {
    if (pid < 0 || size_t(pid) >= ki.size() || amount <= 0) return 0;
    const int before = ki[size_t(pid)];
    ki[size_t(pid)] = std::min(before + amount, KI_MAX);
    return ki[size_t(pid)] - before;
}

bool Chaos::is_full(int pid) const {
    return pid >= 0 && size_t(pid) < ki.size() && ki[size_t(pid)] >= KI_MAX;
}

bool Chaos::team_has(int power, int team) const {
    return std::any_of(effects.begin(), effects.end(),
                       [&](const Effect& e) { return e.power == power && e.team == team; });
}

bool Chaos::player_has(int power, int pid) const {
    return std::any_of(effects.begin(), effects.end(),
                       [&](const Effect& e) { return e.power == power && e.pid == pid; });
}

// Teams are 0 and 1, so 1 - team is the opponent: team 0 is a victim when team 1 has the power
// running.
bool Chaos::victim_of(int power, int team) const { return team_has(power, 1 - team); }

// Collects the powers this team has no effect of and draws one with equal chance. A power with 0
// seconds gets no entry from activate, so having just fired it does not exclude it.
int Chaos::pick(engine::Rng& rng, int team) const {
    std::vector<int> options;
    for (int power = 0; power < POWER_COUNT; ++power)
        if (!team_has(power, team)) options.push_back(power);
    // Without this the draw below would have an upper bound of -1 and index an empty vector.
    if (options.empty()) return int(rng.randi_range(0, POWER_COUNT - 1));
    return options[size_t(rng.randi_range(0, int64_t(options.size()) - 1))];
}

// Spends the whole bar first, even if the power number then proves invalid. Repeats are not
// merged: casting a running power again adds a second entry with its own countdown.
void Chaos::activate(int pid, int team, int power) {
    if (pid >= 0 && size_t(pid) < ki.size()) ki[size_t(pid)] = 0;
    if (!valid_power(power)) return;
    const int seconds = POWERS[size_t(power)].seconds;
    // Durations are kept in ticks, so 15 seconds becomes 900. Skipping 0 keeps the rule that a
    // listed effect has time left.
    if (seconds > 0) effects.push_back({power, pid, team, seconds * TICKS_PER_SECOND});
}

// Nothing is added between the two size readings, so a different size means that at least one
// effect expired.
bool Chaos::tick() {
    const size_t before = effects.size();
    for (Effect& e : effects) --e.left;
    std::erase_if(effects, [](const Effect& e) { return e.left <= 0; });
    return effects.size() != before;
}

// Stops at 1 rather than 0, which keeps the entry valid for the queries and within the range
// unpack accepts.
void Chaos::tick_mirror() {
    for (Effect& e : effects) e.left = std::max(1, e.left - 1);
}

// activate appends at the back, so the match found first is the oldest cast. A second entry of the
// same power stays and needs its own consume.
bool Chaos::consume(int power, int team) {
    const auto it = std::find_if(effects.begin(), effects.end(),
                                 [&](const Effect& e) { return e.power == power && e.team == team; });
    if (it == effects.end()) return false;
    effects.erase(it);
    return true;
}

// The layout is positional: [[ki per player], [[power, pid, team, left], ...]]. For two players
// and one fire effect just cast by player 1 of team 0 it gives [[40,0],[[0,1,0,900]]]. unpack
// reads by the same positions.
Chaos::Json Chaos::pack() const {
    Json kis = Json::array();
    for (int k : ki) kis.push_back(k);
    Json list = Json::array();
    for (const Effect& e : effects) list.push_back(Json::array({e.power, e.pid, e.team, e.left}));
    return Json::array({std::move(kis), std::move(list)});
}

namespace {

// Accepts JSON integers only, not floats, booleans or numeric strings. The range is checked in 64
// bits before narrowing, so a huge value cannot wrap into a valid int; on failure out is left as
// it was.
bool read_int(const Chaos::Json& v, int64_t from, int64_t to, int& out) {
    if (!v.is_number_integer()) return false;
    const int64_t n = v.get<int64_t>();
    if (n < from || n > to) return false;
    out = int(n);
    return true;
}

}  // namespace

// Parses into local vectors and moves them in once every value has passed, so a bad last entry
// cannot leave half of a snapshot applied.
bool Chaos::unpack(const Json& snapshot) {
    if (!snapshot.is_array() || snapshot.size() != 2) return false;
    const Json& kis = snapshot[0];
    const Json& list = snapshot[1];
    // Sizes are checked before any copying: up to 12 ki values and 48 effects.
    if (!kis.is_array() || !list.is_array() || kis.size() > MAX_PLAYERS || list.size() > MAX_PLAYERS * 4)
        return false;
    std::vector<int> new_ki;
    for (const Json& k : kis) {
        int value = 0;
        if (!read_int(k, 0, KI_MAX, value)) return false;
        new_ki.push_back(value);
    }
    std::vector<Effect> new_effects;
    for (const Json& item : list) {
        Effect e;
        // The enum and table bounds matter because later code indexes POWERS with e.power. left
        // must lie in 1 to 1500, the 25 second maximum at 60 ticks.
        if (!item.is_array() || item.size() != 4 || !read_int(item[0], 0, POWER_COUNT - 1, e.power) ||
            !read_int(item[1], 0, int64_t(MAX_PLAYERS) - 1, e.pid) || !read_int(item[2], 0, 1, e.team) ||
            !read_int(item[3], 1, int64_t(ONCE_MAX_SECONDS) * TICKS_PER_SECOND, e.left))
            return false;
        new_effects.push_back(e);
    }
    ki = std::move(new_ki);
    effects = std::move(new_effects);
    return true;
}

std::string Chaos::seconds_text(int power) {
    if (!valid_power(power)) return "";
    const PowerInfo& info = POWERS[size_t(power)];
    // Tested before the duration, since a once power also has seconds and would otherwise read as
    // a plain timed one.
    if (info.once) return "uma vez (espera até " + std::to_string(info.seconds) + " s)";
    if (info.seconds == 0) return "na hora";
    return std::to_string(info.seconds) + " s";
}

}  // namespace tarku
