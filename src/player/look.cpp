/*
 * Holds the tables behind a character's look and the rules that turn loose JSON into a valid
 * record. DEFAULTS names the accepted keys, the option and palette tables bound their values, and
 * `sanitize` checks input against them after bringing older shapes up to date. `with` and `random`
 * build a candidate record and end in `sanitize`, which also applies the phrase-shirt rule. The
 * tables are constant static data, so spans and pointers into them stay valid for the whole run.
 * Records hold option ids and colour indices, so changing either changes what existing records
 * mean.
 */
#include "src/player/look.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "engine/core/math_util.hpp"
#include "engine/core/rng.hpp"

namespace tarku {

using Json = nlohmann::ordered_json;
using Flag = Look::Flag;
using Option = Look::Option;
using Value = Look::Value;
using Field = Look::Field;

namespace {

constexpr Flag P = Flag::PREMIUM;
constexpr Flag PASS_ONLY = Flag::PASS_ONLY;

// A record stores the first text of a row, which `find_option` compares exactly; the second is the
// label. After an id is renamed, `sanitize` replaces the old one with the default. Every id here
// except "nenhuma" has a row in SKIN_PRESETS.
constexpr Option OUTFIT_OPTIONS[] = {
    {"nenhuma", "Nenhuma"},
    {"surfista", "Surfista"},
    {"salvavidas", "Salva-vidas"},
    {"pirata", "Pirata", P},
    {"astronauta", "Astronauta", P},
    {"robo", "Robô", P},
    {"dino", "Dino", P},
    {"heroi", "Super-herói", P},
    {"ninja", "Ninja", P},
    {"lutador", "Lutador", P},
    {"juiz", "Juiz"},
    {"piloto", "Piloto", P},
    {"esquiador", "Esquiador", P},
    {"saci", "Saci", P},
    {"terno", "Terno", P},
    {"futebol", "Jogador de futebol"},
    {"tiozao", "Tiozão da praia", P},
    {"ambulante", "Vendedor de mate", P},
    {"sertanejo", "Sertanejo", P},
    {"funkeiro", "Funkeiro", P},
    {"rapper", "Rapper", P},
    {"streamer", "Streamer", P},
    {"campeao", "Campeão", PASS_ONLY},
};
constexpr Option BODY_OPTIONS[] = {{"masc", "Masculino"}, {"fem", "Feminino"}};
constexpr Option FACE_OPTIONS[] = {
    {"feliz", "Feliz"}, {"empolgado", "Empolgado"},      {"serio", "Sério"},
    {"bravo", "Bravo"}, {"piscadinha", "Piscadinha", P},
};
constexpr Option BLUSH_OPTIONS[] = {{"sim", "Sim"}, {"nao", "Não"}};
// OLD_HAIRS, several presets and the hair swap in `with` spell these ids out as plain text. An id
// renamed only here would no longer match there, and `sanitize` would turn it into the default
// "espetado".
constexpr Option HAIR_STYLE_OPTIONS[] = {
    {"curto", "Curto"},           {"raspado", "Raspado"},           {"degrade", "Degradê"},
    {"topete", "Topete"},         {"espetado", "Espetado"},         {"superespetado", "Super espetado", P},
    {"moicano", "Moicano"},       {"moicanoalto", "Moicano alto"},  {"tigelinha", "Tigelinha"},
    {"franja", "Franja"},         {"emo", "Franja de lado", P},     {"cacheado", "Cacheado curto"},
    {"cachos", "Cacheado longo"}, {"afro", "Black power", P},       {"dreads", "Dreads"},
    {"trancas", "Tranças"},       {"chiquinha", "Maria-chiquinha"}, {"rabo", "Rabo de cavalo"},
    {"coque", "Coque"},           {"coquealto", "Coque alto"},      {"liso", "Liso comprido"},
    {"careca", "Careca"},
};
// "sem" is more than a row: `apply_phrase_rule`, `is_locked` and `for_cpu` compare against this
// exact text to keep a shirt on the torso where one is required.
constexpr Option TOP_OPTIONS[] = {
    {"regata", "Regata"}, {"camiseta", "Camiseta"}, {"longa", "Manga longa"}, {"sem", "Sem camisa"}};
// An id that PHRASES also lists switches on the phrase rule. It needs its row here as well, since
// `sanitize` accepts a pattern only through this table.
constexpr Option PATTERN_OPTIONS[] = {
    {"liso", "Lisa"},
    {"listras", "Listras deitadas"},
    {"verticais", "Listras em pé"},
    {"faixa", "Faixa no peito"},
    {"xadrez", "Xadrez"},
    {"terno", "Terno e gravata"},
    {"perdoe", "Deus perdoe essas pessoas ruins"},
    {"jesus", "I belong to Jesus"},
};
constexpr Option BOTTOM_OPTIONS[] = {
    {"short", "Short"}, {"bermuda", "Bermuda"}, {"calca", "Calça"}, {"sunga", "Sunga"}};
constexpr Option SHOES_OPTIONS[] = {
    {"tenis", "Tênis"},       {"cano", "Tênis cano alto"}, {"social", "Sapato social"},
    {"chuteira", "Chuteira"}, {"chinelo", "Chinelo"},      {"descalco", "Descalço"},
};
constexpr Option SOCKS_OPTIONS[] = {
    {"sem", "Sem"}, {"curta", "Curta"}, {"alta", "Cano alto"}, {"meiao", "Meião"}};
constexpr Option KNEE_OPTIONS[] = {{"sem", "Sem"}, {"com", "Com"}};
constexpr Option GLASSES_OPTIONS[] = {
    {"nenhum", "Nenhum"},   {"redondo", "Redondo"},    {"quadrado", "Quadrado"},  {"nerd", "Armação grossa"},
    {"aviador", "Aviador"}, {"gatinho", "Gatinho"},    {"escuro", "Clássico"},    {"esportivo", "Esportivo"},
    {"natacao", "Natação"}, {"coracao", "Coração", P}, {"estrela", "Estrela", P},
};
constexpr Option GLASSES_LENS_OPTIONS[] = {
    {"clara", "Transparente"}, {"escura", "Escura"}, {"azul", "Azul espelhada"},
    {"rosa", "Rosa"},          {"verde", "Verde"},   {"dourada", "Dourada"},
};
constexpr Option HEAD_ACC_OPTIONS[] = {
    {"nenhum", "Nenhum"},
    {"bone", "Boné"},
    {"viseira", "Viseira"},
    {"faixa", "Faixa"},
    {"chapeu", "Chapéu de palha"},
    {"touca", "Touca"},
    {"fone", "Fone", P},
    {"coroa", "Coroa", P},
    {"louros", "Coroa de louros", PASS_ONLY},
};
constexpr Option CELEBRATION_OPTIONS[] = {
    {"vibrar", "Braços pro alto"},
    {"aviao", "Aviãozinho"},
    {"ouvido", "Não tô ouvindo"},
    {"ceu", "Olhar pro céu"},
    {"dancinha", "Dancinha"},
    {"coracao", "Coração"},
    {"mortal", "Mortal pra trás", P},
    {"mortalcompleto", "Mortal completo", P},
    {"robo", "Dança do robô", P},
    {"joelho", "Joelhada na areia", P},
    {"zen", "Meditação", P},
    {"passinho", "Passinho brega-funk", P},
    {"baseball", "Tacada de beisebol", P},
    {"mascara", "Máscara", P},
    {"continencia", "Continência"},
    {"giro", "Pulo com giro", P},
    {"testa", "Dancinha 2", P},
    {"taca", "Levantar a taça", PASS_ONLY},
};
constexpr Option NECK_OPTIONS[] = {
    {"nenhum", "Nada"},        {"havaiano", "Colar havaiano"},
    {"apito", "Apito"},        {"cordao", "Cordão de ouro", P},
    {"medalha", "Medalha", P}, {"toalha", "Toalha da quadra", PASS_ONLY},
};
constexpr Option FOREHEAD_OPTIONS[] = {{"nenhum", "Nada"}, {"jesus", "Faixa 100% Jesus"}};
constexpr Option CHEST_OPTIONS[] = {{"nenhum", "Nada"},
                                    {"microfone", "Microfone de peito"},
                                    {"cracha", "Crachá"},
                                    {"flor", "Flor na lapela"}};
constexpr Option ARM_SLEEVE_OPTIONS[] = {
    {"nenhum", "Nada"}, {"um", "Em um braço"}, {"dois", "Nos dois braços"}};
constexpr Option WRIST_OPTIONS[] = {
    {"nenhum", "Nada"}, {"munhequeira", "Munhequeira"}, {"relogio", "Relógio"}, {"pulseiras", "Pulseiras"}};

constexpr Field SKINS_FIELDS[] = {{"outfit", "Skin completa"}};
constexpr Field BODY_FIELDS[] = {
    {"body", "Corpo"}, {"skin", "Pele"}, {"face", "Expressão"}, {"blush", "Bochecha rosada"}};
constexpr Field HAIR_FIELDS[] = {{"hairStyle", "Estilo"}, {"hairColor", "Cor"}};
constexpr Field SHIRT_FIELDS[] = {{"top", "Modelo"},
                                  {"pattern", "Estampa"},
                                  {"topColor", "Cor principal"},
                                  {"topColor2", "Cor do detalhe"},
                                  {"number", "Número nas costas"}};
constexpr Field SHORTS_FIELDS[] = {{"bottom", "Modelo"}, {"bottomColor", "Cor"}};
constexpr Field FEET_FIELDS[] = {{"shoes", "Calçado"},  {"shoeColor", "Cor do calçado"},
                                 {"socks", "Meia"},     {"sockColor", "Cor da meia"},
                                 {"knee", "Joelheira"}, {"kneeColor", "Cor da joelheira"}};
constexpr Field GLASSES_FIELDS[] = {
    {"glasses", "Modelo"}, {"glassesLens", "Lente"}, {"frameColor", "Cor da armação"}};
constexpr Field HEAD_FIELDS[] = {{"headAcc", "Acessório"}, {"headColor", "Cor"}};
constexpr Field CELEBRATION_FIELDS[] = {{"celebration", "Comemoração do ponto"}};
constexpr Field EXTRAS_FIELDS[] = {{"neck", "Pescoço"}, {"forehead", "Testa"},
                                   {"chest", "Peito"},  {"armSleeve", "Manguito"},
                                   {"wrist", "Pulso"},  {"accColor", "Cor dos acessórios"}};

// Preset rows. A value with text is an option id, otherwise an integer.
constexpr Value SURFISTA[] = {
    {"skin", "", 3},       {"hairStyle", "liso"},  {"hairColor", "", 3},  {"top", "sem"},
    {"bottom", "bermuda"}, {"bottomColor", "", 2}, {"shoes", "chinelo"},  {"shoeColor", "", 0},
    {"socks", "sem"},      {"knee", "sem"},        {"glasses", "escuro"}, {"glassesLens", "escura"},
    {"frameColor", "", 0}, {"headAcc", "nenhum"},  {"neck", "havaiano"},  {"wrist", "pulseiras"},
    {"accColor", "", 9},   {"face", "feliz"},      {"number", "", 0},
};
// A preset lists only what it changes, and `with` leaves the other keys as they were. This one has
// no "hairStyle" or "blush" row, so the wearer keeps both.
constexpr Value SALVAVIDAS[] = {
    {"top", "regata"},      {"pattern", "liso"},   {"topColor", "", 8},       {"bottom", "short"},
    {"bottomColor", "", 8}, {"shoes", "chinelo"},  {"shoeColor", "", 0},      {"socks", "sem"},
    {"knee", "sem"},        {"glasses", "escuro"}, {"glassesLens", "escura"}, {"frameColor", "", 0},
    {"headAcc", "viseira"}, {"headColor", "", 4},  {"neck", "apito"},         {"wrist", "nenhum"},
    {"number", "", 0},      {"face", "serio"},
};
constexpr Value PIRATA[] = {
    {"top", "camiseta"},      {"pattern", "listras"},  {"topColor", "", 4},   {"topColor2", "", 5},
    {"bottom", "bermuda"},    {"bottomColor", "", 10}, {"shoes", "descalco"}, {"socks", "sem"},
    {"knee", "sem"},          {"glasses", "nenhum"},   {"headAcc", "nenhum"}, {"neck", "nenhum"},
    {"wrist", "munhequeira"}, {"accColor", "", 10},    {"number", "", 0},     {"face", "feliz"},
};
constexpr Value ASTRONAUTA[] = {
    {"top", "longa"},       {"pattern", "liso"},   {"topColor", "", 4},   {"bottom", "bermuda"},
    {"bottomColor", "", 4}, {"shoes", "cano"},     {"shoeColor", "", 4},  {"socks", "sem"},
    {"knee", "com"},        {"kneeColor", "", 11}, {"glasses", "nenhum"}, {"headAcc", "nenhum"},
    {"neck", "nenhum"},     {"wrist", "relogio"},  {"accColor", "", 1},   {"number", "", 0},
    {"face", "empolgado"},
};
// A bare top needs no "pattern" row: `with` has already replaced a phrase with "liso", and any
// other pattern just stays in the record. "face" is left to the wearer too.
constexpr Value ROBO[] = {
    {"top", "sem"},        {"bottom", "short"},   {"bottomColor", "", 11}, {"shoes", "cano"},
    {"shoeColor", "", 5},  {"socks", "sem"},      {"knee", "com"},         {"kneeColor", "", 5},
    {"glasses", "nenhum"}, {"headAcc", "nenhum"}, {"neck", "nenhum"},      {"wrist", "nenhum"},
    {"number", "", 0},
};
constexpr Value DINO[] = {
    {"top", "longa"},        {"pattern", "liso"},   {"topColor", "", 12},  {"bottom", "bermuda"},
    {"bottomColor", "", 12}, {"shoes", "tenis"},    {"shoeColor", "", 12}, {"socks", "sem"},
    {"knee", "sem"},         {"glasses", "nenhum"}, {"headAcc", "nenhum"}, {"neck", "nenhum"},
    {"wrist", "nenhum"},     {"number", "", 0},     {"face", "empolgado"},
};
constexpr Value NINJA[] = {
    {"top", "longa"},        {"pattern", "liso"},   {"topColor", "", 13},  {"bottom", "calca"},
    {"bottomColor", "", 13}, {"shoes", "cano"},     {"shoeColor", "", 5},  {"socks", "sem"},
    {"knee", "sem"},         {"glasses", "nenhum"}, {"headAcc", "nenhum"}, {"neck", "nenhum"},
    {"wrist", "nenhum"},     {"number", "", 0},     {"face", "serio"},     {"hairStyle", "coquealto"},
    {"hairColor", "", 5},
};
constexpr Value LUTADOR[] = {
    {"top", "regata"},    {"pattern", "faixa"},    {"topColor", "", 5},   {"topColor2", "", 14},
    {"bottom", "calca"},  {"bottomColor", "", 14}, {"shoes", "descalco"}, {"socks", "sem"},
    {"knee", "sem"},      {"glasses", "nenhum"},   {"headAcc", "nenhum"}, {"neck", "nenhum"},
    {"wrist", "nenhum"},  {"number", "", 0},       {"face", "bravo"},     {"hairStyle", "topete"},
    {"hairColor", "", 7},
};
constexpr Value PILOTO[] = {
    {"top", "longa"},    {"pattern", "faixa"},   {"topColor", "", 8},   {"topColor2", "", 4},
    {"bottom", "calca"}, {"bottomColor", "", 8}, {"shoes", "cano"},     {"shoeColor", "", 5},
    {"socks", "sem"},    {"knee", "sem"},        {"glasses", "nenhum"}, {"headAcc", "nenhum"},
    {"neck", "nenhum"},  {"wrist", "nenhum"},    {"number", "", 23},
};
constexpr Value ESQUIADOR[] = {
    {"top", "longa"},       {"pattern", "liso"},   {"topColor", "", 1},  {"bottom", "calca"},
    {"bottomColor", "", 5}, {"shoes", "cano"},     {"shoeColor", "", 2}, {"socks", "sem"},
    {"knee", "sem"},        {"glasses", "nenhum"}, {"headAcc", "touca"}, {"headColor", "", 2},
    {"neck", "nenhum"},     {"wrist", "nenhum"},   {"number", "", 0},    {"face", "empolgado"},
};
constexpr Value SACI[] = {
    {"skin", "", 5},       {"top", "sem"},     {"bottom", "short"}, {"bottomColor", "", 8},
    {"shoes", "descalco"}, {"socks", "sem"},   {"knee", "sem"},     {"glasses", "nenhum"},
    {"headAcc", "nenhum"}, {"neck", "nenhum"}, {"wrist", "nenhum"}, {"number", "", 0},
    {"face", "feliz"},
};
// The only preset with a "body" row. The hair swap in `with` looks at the key it was called with,
// here "outfit", so it does not run for this row; the hair is set by its own row instead.
constexpr Value TIOZAO[] = {
    {"body", "masc"},       {"skin", "", 1},        {"top", "sem"},        {"topColor", "", 9},
    {"bottom", "sunga"},    {"bottomColor", "", 1}, {"shoes", "chinelo"},  {"shoeColor", "", 0},
    {"socks", "sem"},       {"knee", "sem"},        {"glasses", "escuro"}, {"glassesLens", "escura"},
    {"frameColor", "", 0},  {"headAcc", "bone"},    {"headColor", "", 2},  {"neck", "nenhum"},
    {"chest", "nenhum"},    {"wrist", "relogio"},   {"accColor", "", 5},   {"armSleeve", "nenhum"},
    {"forehead", "nenhum"}, {"number", "", 0},      {"face", "feliz"},     {"hairStyle", "curto"},
    {"hairColor", "", 5},
};
constexpr Value AMBULANTE[] = {
    {"top", "camiseta"},    {"pattern", "liso"},     {"topColor", "", 2},       {"bottom", "bermuda"},
    {"bottomColor", "", 5}, {"shoes", "chinelo"},    {"shoeColor", "", 1},      {"socks", "sem"},
    {"knee", "sem"},        {"glasses", "escuro"},   {"glassesLens", "escura"}, {"frameColor", "", 0},
    {"headAcc", "chapeu"},  {"headColor", "", 2},    {"neck", "nenhum"},        {"chest", "nenhum"},
    {"wrist", "nenhum"},    {"armSleeve", "nenhum"}, {"forehead", "nenhum"},    {"number", "", 0},
    {"face", "empolgado"},
};
// There is no "headAcc" row here, nor in FUNKEIRO and RAPPER, so headwear chosen earlier remains
// in the record.
constexpr Value SERTANEJO[] = {
    {"top", "longa"},    {"pattern", "xadrez"},  {"topColor", "", 8},     {"topColor2", "", 5},
    {"bottom", "calca"}, {"bottomColor", "", 1}, {"shoes", "cano"},       {"shoeColor", "", 10},
    {"socks", "sem"},    {"knee", "sem"},        {"glasses", "nenhum"},   {"neck", "nenhum"},
    {"chest", "nenhum"}, {"wrist", "nenhum"},    {"armSleeve", "nenhum"}, {"forehead", "nenhum"},
    {"number", "", 0},   {"face", "feliz"},
};
constexpr Value FUNKEIRO[] = {
    {"top", "regata"},        {"pattern", "liso"},      {"topColor", "", 4},     {"bottom", "bermuda"},
    {"bottomColor", "", 2},   {"shoes", "chinelo"},     {"shoeColor", "", 5},    {"socks", "sem"},
    {"knee", "sem"},          {"glasses", "esportivo"}, {"glassesLens", "azul"}, {"frameColor", "", 0},
    {"neck", "nenhum"},       {"chest", "nenhum"},      {"wrist", "relogio"},    {"accColor", "", 0},
    {"armSleeve", "nenhum"},  {"forehead", "nenhum"},   {"number", "", 0},       {"face", "serio"},
    {"hairStyle", "degrade"},
};
constexpr Value RAPPER[] = {
    {"top", "longa"},       {"pattern", "liso"},      {"topColor", "", 5},    {"bottom", "calca"},
    {"bottomColor", "", 1}, {"shoes", "cano"},        {"shoeColor", "", 4},   {"socks", "sem"},
    {"knee", "sem"},        {"glasses", "nenhum"},    {"neck", "nenhum"},     {"chest", "nenhum"},
    {"wrist", "nenhum"},    {"armSleeve", "nenhum"},  {"forehead", "nenhum"}, {"number", "", 0},
    {"face", "serio"},      {"hairStyle", "degrade"},
};
constexpr Value STREAMER[] = {
    {"top", "longa"},        {"pattern", "liso"},    {"topColor", "", 7},   {"bottom", "calca"},
    {"bottomColor", "", 11}, {"shoes", "tenis"},     {"shoeColor", "", 4},  {"socks", "curta"},
    {"sockColor", "", 4},    {"knee", "sem"},        {"glasses", "nerd"},   {"glassesLens", "clara"},
    {"frameColor", "", 0},   {"neck", "nenhum"},     {"chest", "nenhum"},   {"wrist", "nenhum"},
    {"armSleeve", "nenhum"}, {"forehead", "nenhum"}, {"number", "", 0},     {"face", "empolgado"},
    {"hairStyle", "curto"},  {"hairColor", "", 1},   {"headAcc", "nenhum"},
};
// Preset values get no exemption from checking: `with` sends them through `sanitize`. A mistyped
// id would silently become the default, and an index past the palette its last colour.
constexpr Value FUTEBOL[] = {
    {"top", "camiseta"},   {"pattern", "verticais"}, {"topColor", "", 1},   {"topColor2", "", 4},
    {"bottom", "short"},   {"bottomColor", "", 4},   {"shoes", "chuteira"}, {"shoeColor", "", 2},
    {"socks", "meiao"},    {"sockColor", "", 1},     {"knee", "sem"},       {"glasses", "nenhum"},
    {"headAcc", "nenhum"}, {"neck", "nenhum"},       {"chest", "nenhum"},   {"wrist", "nenhum"},
    {"number", "", 10},    {"face", "empolgado"},
};
constexpr Value TERNO[] = {
    {"top", "longa"},    {"pattern", "terno"},    {"topColor", "", 15},  {"topColor2", "", 8},
    {"bottom", "calca"}, {"bottomColor", "", 15}, {"shoes", "social"},   {"shoeColor", "", 5},
    {"socks", "sem"},    {"knee", "sem"},         {"glasses", "nenhum"}, {"headAcc", "nenhum"},
    {"neck", "nenhum"},  {"chest", "flor"},       {"wrist", "relogio"},  {"accColor", "", 5},
    {"number", "", 0},   {"face", "feliz"},
};
constexpr Value JUIZ[] = {
    {"top", "camiseta"}, {"pattern", "verticais"}, {"topColor", "", 4}, {"topColor2", "", 5},
    {"bottom", "short"}, {"bottomColor", "", 5},   {"shoes", "tenis"},  {"shoeColor", "", 5},
    {"socks", "alta"},   {"sockColor", "", 5},     {"knee", "sem"},     {"glasses", "nenhum"},
    {"headAcc", "bone"}, {"headColor", "", 5},     {"neck", "apito"},   {"wrist", "relogio"},
    {"accColor", "", 5}, {"number", "", 0},        {"face", "serio"},
};
// The outfit is flagged PASS_ONLY, but neither `preset` nor `with` looks at flags. A caller that
// must restrict it has to ask `is_pass_only` or `is_premium` first.
constexpr Value CAMPEAO[] = {
    {"top", "longa"},      {"pattern", "faixa"},    {"topColor", "", 0},    {"topColor2", "", 4},
    {"bottom", "short"},   {"bottomColor", "", 0},  {"shoes", "cano"},      {"shoeColor", "", 4},
    {"socks", "alta"},     {"sockColor", "", 0},    {"knee", "sem"},        {"glasses", "nenhum"},
    {"headAcc", "nenhum"}, {"neck", "nenhum"},      {"chest", "nenhum"},    {"wrist", "munhequeira"},
    {"accColor", "", 0},   {"armSleeve", "nenhum"}, {"forehead", "nenhum"}, {"number", "", 1},
    {"face", "empolgado"},
};
constexpr Value HEROI[] = {
    {"top", "longa"},         {"pattern", "liso"},   {"topColor", "", 7},   {"bottom", "short"},
    {"bottomColor", "", 7},   {"shoes", "cano"},     {"shoeColor", "", 0},  {"socks", "sem"},
    {"knee", "sem"},          {"glasses", "nenhum"}, {"headAcc", "nenhum"}, {"neck", "nenhum"},
    {"wrist", "munhequeira"}, {"accColor", "", 0},   {"number", "", 0},     {"face", "serio"},
};

// Older numeric records: hair styles, hair colours and cloth colours by their old index.
constexpr std::array<std::string_view, 11> OLD_HAIRS = {"curto", "raspado", "moicano", "espetado",
                                                        "afro",  "rabo",    "coque",   "chiquinha",
                                                        "liso",  "topete",  "careca"};
// Position is the old index, value the new one. The mapping is not one to one: old 5 and 6 both
// become 5, old 8 and 10 both become 7, and 3 and 4 trade places.
constexpr std::array<int, 11> OLD_HAIR_COLORS = {0, 1, 2, 4, 3, 5, 5, 6, 7, 8, 7};
// Old index 0 becomes -1, the same value DEFAULTS gives the shirt and the shorts; the others are
// positions in the cloth palette. Reordering that palette means rewriting this row.
constexpr std::array<int, 11> OLD_COLORS = {-1, 4, 5, 0, 2, 8, 6, 7, 1, 9, 3};

// Old fields that are not table indices are still read through a bounded conversion.
constexpr double OLD_FIELD_MIN = std::numeric_limits<int32_t>::min();
// Both 32-bit limits are exact as doubles and fit in int64_t, so the casts in `read_old_field`
// lose nothing.
constexpr double OLD_FIELD_MAX = std::numeric_limits<int32_t>::max();

// Reads a JSON number as an integer clamped to [lo, hi]. Reals are clamped
// while still reals, so huge values and infinities cannot overflow the
// conversion, then truncated toward zero. NaN, texts, truth values and
// anything else give nothing.
std::optional<int64_t> read_clamped(const Json& value, int64_t lo, int64_t hi) {
    // This test must come first, because the library also reports unsigned numbers as integers.
    // Read as signed, 2^63 would turn negative and clamp to lo instead of hi. The comparison casts
    // hi to unsigned, so hi must not be negative.
    if (value.is_number_unsigned()) {
        uint64_t v = value.get<uint64_t>();
        return v > uint64_t(hi) ? hi : std::max(lo, int64_t(v));
    }
    if (value.is_number_integer()) return engine::clampv(value.get<int64_t>(), lo, hi);
    if (value.is_number_float()) {
        double v = value.get<double>();
        // A clamp cannot order NaN, and converting it to an integer is undefined, so it leaves
        // here.
        if (std::isnan(v)) return std::nullopt;
        // With a range of 0 to 10, 3.9 gives 3, -0.5 gives 0 and 1e300 gives 10. The bounds must
        // be small enough to be exact as doubles.
        return int64_t(std::trunc(engine::clampv(v, double(lo), double(hi))));
    }
    return std::nullopt;
}

// Distinguishes unusable from out of range: a missing field, a text or NaN gives absent, while a
// number too large or too small gives the nearest bound. The absent value itself is returned
// unclamped, so the caller must pass a valid one.
int64_t read_old_field(const Json& record, const char* field, int64_t absent, int64_t lo, int64_t hi) {
    auto it = record.find(field);
    if (it == record.end()) return absent;
    return read_clamped(*it, lo, hi).value_or(absent);
}

// The wide form, for fields that are only compared with a few codes or are clamped later by
// `sanitize`. Its result must not index a table directly.
int64_t read_old_field(const Json& record, const char* field, int64_t absent = 0) {
    return read_old_field(record, field, absent, int64_t(OLD_FIELD_MIN), int64_t(OLD_FIELD_MAX));
}

// Bounds the value to the table's size, so the result can be used as an index without another
// check. For the 11 old hairs, 40 gives 10 ("careca"), and a missing field or a text gives 0
// ("curto"). N must be at least 1.
template <size_t N>
int64_t read_old_index(const Json& record, const char* field) {
    return read_old_field(record, field, 0, 0, int64_t(N) - 1);
}

// The type test comes first because `get_ref` throws on a value that is not a string. Numbers,
// null and objects therefore simply count as not listed.
bool text_in(const Json& value, std::span<const std::string_view> list) {
    if (!value.is_string()) return false;
    const auto& text = value.get_ref<const std::string&>();
    return std::find(list.begin(), list.end(), std::string_view(text)) != list.end();
}

// Serves two shapes of record: the "pattern" key and the separate "phrase" field that `sanitize`
// folds into it.
bool is_phrase(const Json& value) {
    return text_in(value, Look::PHRASES);
}

// Returns a pointer into the static tables, so it outlives the JSON it was asked about. A value
// that is not text, an unknown id and a key without options all give null, which callers treat as
// invalid.
const Option* find_option(std::string_view key, const Json& value) {
    if (!value.is_string()) return nullptr;
    const auto& text = value.get_ref<const std::string&>();
    for (const auto& entry : Look::options(key))
        if (entry.id == text) return &entry;
    return nullptr;
}

// An empty text is what marks a number: {"skin", "", 3} becomes 3 and {"face", "feliz"} becomes
// the string. An option id can therefore never be empty.
Json value_json(const Value& v) {
    if (!v.text.empty()) return Json(v.text);
    return Json(v.number);
}

// The older numeric format, rewritten as a current record; the phrase and any
// other foreign field are left behind.
Json migrate_old_record(const Json& old) {
    // Starting from the defaults fills the keys the old format is not asked for, such as the face,
    // the glasses and the celebration.
    Json look = Look::defaults();
    // Only 1 selects "fem"; a missing, unreadable or any other code gives "masc".
    look["body"] = read_old_field(old, "gender") == 1 ? "fem" : "masc";
    // Not yet limited to the palette. The migrated record goes through the ordinary loop of
    // `sanitize`, which clamps it there, as it does the shirt number below.
    look["skin"] = read_old_field(old, "skin", 2);
    look["hairStyle"] = OLD_HAIRS[size_t(read_old_index<OLD_HAIRS.size()>(old, "hair"))];
    look["hairColor"] = OLD_HAIR_COLORS[size_t(read_old_index<OLD_HAIR_COLORS.size()>(old, "hair_color"))];
    look["top"] = read_old_field(old, "top") == 1 ? "regata" : "camiseta";
    look["topColor"] = OLD_COLORS[size_t(read_old_index<OLD_COLORS.size()>(old, "shirt"))];
    look["bottomColor"] = OLD_COLORS[size_t(read_old_index<OLD_COLORS.size()>(old, "shorts"))];
    look["number"] = read_old_field(old, "number", 7);
    // The old format had one gear colour, which now supplies the headwear, the accessories and,
    // for high socks only, the socks.
    int gear_color = OLD_COLORS[size_t(read_old_index<OLD_COLORS.size()>(old, "gear"))];
    bool high_socks = read_old_field(old, "socks") == 1;
    look["socks"] = high_socks ? "alta" : "curta";
    // Short socks ignore the gear colour and take 4, which is also the default in DEFAULTS.
    look["sockColor"] = high_socks ? gear_color : 4;
    look["headColor"] = gear_color;
    look["accColor"] = gear_color;
    look["wrist"] = read_old_field(old, "wrist") != 0 ? "munhequeira" : "nenhum";
    int64_t sleeve = read_old_field(old, "sleeve");
    // Code 3 means both arms. Every other code except 0 becomes "um", so 1 and 2 end up the same.
    look["armSleeve"] = sleeve == 3 ? "dois" : (sleeve != 0 ? "um" : "nenhum");
    look["headAcc"] = read_old_field(old, "headband") == 1 ? "faixa" : "nenhum";
    return look;
}

// Both ends are included, matching `read_clamped`.
struct Range {
    int64_t lo;
    int64_t hi;
};

// Meant for number and colour keys only. An option key has an empty palette, which would give an
// upper bound of -1 and break the rule that hi is not negative.
Range range_of(std::string_view key) {
    if (key == "number") return {0, Look::NUMBER_MAX};
    auto colors = Look::palette(key);
    // Cloth is recognised by the address of its array, not by key names, so a new cloth key needs
    // only its PALETTE_OF row. This holds as long as PALETTES refers to Look::CLOTH itself and not
    // to a copy.
    bool cloth = colors.data() == Look::CLOTH.data();
    return {cloth ? Look::TEAM_COLOR : 0, int64_t(colors.size()) - 1};
}

// Clears every slot of the shirt that a printed phrase would clash with.
void apply_phrase_rule(Json& look) {
    // Reads the pattern in the record being changed, so the pattern must have its final value
    // before this is called.
    if (!Look::has_phrase(look)) return;
    look["topColor"] = Look::PHRASE_SHIRT;
    look["topColor2"] = Look::PHRASE_SHIRT;
    // Only the missing shirt is replaced; "regata" and "longa" are kept under a phrase.
    if (look["top"] == "sem") look["top"] = "camiseta";
}

// Integer seed rule, wrapped in unsigned arithmetic so that no seed can overflow.
uint64_t seed_of(int64_t seed_value) {
    // Seed 0 gives 13 and seed 1 gives 7932 before hashing. Changing either constant changes the
    // look of every seeded character.
    uint64_t mixed = uint64_t(seed_value) * 7919u + 13u;
    return engine::hash_int(int64_t(mixed));
}

// Takes two numbers from the generator per call, one for the pool and one for the entry. Each
// option table needs at least one FREE entry, otherwise the pool can be empty and the index below
// has nothing to point at.
std::string_view draw_option(engine::Rng& rng, std::string_view key) {
    // Premium options stay in the pool only a quarter of the time; pass-only ones never.
    bool free_only = rng.randf() >= 0.25;
    std::vector<std::string_view> pool;
    for (const auto& entry : Look::options(key)) {
        // Needs its own test: when free_only is false, the next line lets every flag through,
        // including this one.
        if (entry.flag == Flag::PASS_ONLY) continue;
        if (free_only && entry.flag != Flag::FREE) continue;
        pool.push_back(entry.id);
    }
    // The upper bound is inclusive, hence the minus one.
    return pool[size_t(rng.randi_range(0, int64_t(pool.size()) - 1))];
}

}  // namespace

// The master list of keys. `defaults`, `is_look_key` and `sanitize` all walk it, so a key without
// a row here is dropped from every cleaned record. Row order is also the key order of the
// resulting JSON. KEY_COUNT must match the rows: too many do not compile, too few leave blank
// entries at the end.
constinit const std::array<Value, Look::KEY_COUNT> Look::DEFAULTS = {{
    {"body", "masc"},          {"skin", "", 2},           {"face", "feliz"},     {"blush", "sim"},
    {"hairStyle", "espetado"}, {"hairColor", "", 0},      {"top", "camiseta"},   {"pattern", "liso"},
    {"topColor", "", -1},      {"topColor2", "", 5},      {"number", "", 7},     {"bottom", "short"},
    {"bottomColor", "", -1},   {"shoes", "tenis"},        {"shoeColor", "", 4},  {"socks", "curta"},
    {"sockColor", "", 4},      {"knee", "sem"},           {"kneeColor", "", 5},  {"glasses", "nenhum"},
    {"glassesLens", "clara"},  {"frameColor", "", 0},     {"outfit", "nenhuma"}, {"headAcc", "nenhum"},
    {"headColor", "", 1},      {"neck", "nenhum"},        {"chest", "nenhum"},   {"forehead", "nenhum"},
    {"armSleeve", "nenhum"},   {"celebration", "vibrar"}, {"wrist", "nenhum"},   {"accColor", "", 2},
}};

// Every key in DEFAULTS that is neither the number nor a colour needs a table here. Without one
// `find_option` finds nothing, and `sanitize` would reset the key to its default each time.
constinit const std::array<Look::OptionTable, 20> Look::OPTIONS = {{
    {"outfit", OUTFIT_OPTIONS},
    {"body", BODY_OPTIONS},
    {"face", FACE_OPTIONS},
    {"blush", BLUSH_OPTIONS},
    {"hairStyle", HAIR_STYLE_OPTIONS},
    {"top", TOP_OPTIONS},
    {"pattern", PATTERN_OPTIONS},
    {"bottom", BOTTOM_OPTIONS},
    {"shoes", SHOES_OPTIONS},
    {"socks", SOCKS_OPTIONS},
    {"knee", KNEE_OPTIONS},
    {"glasses", GLASSES_OPTIONS},
    {"glassesLens", GLASSES_LENS_OPTIONS},
    {"headAcc", HEAD_ACC_OPTIONS},
    {"celebration", CELEBRATION_OPTIONS},
    {"neck", NECK_OPTIONS},
    {"forehead", FOREHEAD_OPTIONS},
    {"chest", CHEST_OPTIONS},
    {"armSleeve", ARM_SLEEVE_OPTIONS},
    {"wrist", WRIST_OPTIONS},
}};

// Besides grouping the fields, this order drives `random`, which draws field by field. Moving,
// adding or removing a field that draws shifts all later draws, so the same seed, and thus the
// same CPU player, gets a different look.
constinit const std::array<Look::Tab, 10> Look::TABS = {{
    {"Skins", SKINS_FIELDS},
    {"Corpo", BODY_FIELDS},
    {"Cabelo", HAIR_FIELDS},
    {"Camisa", SHIRT_FIELDS},
    {"Shorts", SHORTS_FIELDS},
    {"Pés", FEET_FIELDS},
    {"Óculos", GLASSES_FIELDS},
    {"Cabeça", HEAD_FIELDS},
    {"Comemoração", CELEBRATION_FIELDS},
    {"Extras", EXTRAS_FIELDS},
}};

// A row here is what makes a key a colour: `kind_of` asks for its palette and treats a key without
// one as an option. Eight of the keys share the cloth palette.
constinit const std::array<Look::PaletteOf, 11> Look::PALETTE_OF = {{
    {"skin", "skin"},
    {"hairColor", "hair"},
    {"frameColor", "frame"},
    {"topColor", "cloth"},
    {"topColor2", "cloth"},
    {"bottomColor", "cloth"},
    {"shoeColor", "cloth"},
    {"sockColor", "cloth"},
    {"kneeColor", "cloth"},
    {"headColor", "cloth"},
    {"accColor", "cloth"},
}};

// Records store positions in these arrays, so new colours belong at the end; inserting one earlier
// would recolour existing looks. Even an appended colour widens the range `random` draws from and
// so can change seeded looks.
constinit const std::array<Look::Palette, 4> Look::PALETTES = {{
    {"skin", Look::SKINS},
    {"hair", Look::HAIR_COLORS},
    {"frame", Look::FRAMES},
    {"cloth", Look::CLOTH},
}};

// "nenhuma" is left out on purpose of the lookup: `preset` then returns an empty span and `with`
// changes no clothes. The order of the rows does not matter.
constinit const std::array<Look::Preset, 22> Look::SKIN_PRESETS = {{
    {"surfista", SURFISTA},   {"salvavidas", SALVAVIDAS},
    {"pirata", PIRATA},       {"astronauta", ASTRONAUTA},
    {"robo", ROBO},           {"dino", DINO},
    {"ninja", NINJA},         {"lutador", LUTADOR},
    {"piloto", PILOTO},       {"esquiador", ESQUIADOR},
    {"saci", SACI},           {"tiozao", TIOZAO},
    {"ambulante", AMBULANTE}, {"sertanejo", SERTANEJO},
    {"funkeiro", FUNKEIRO},   {"rapper", RAPPER},
    {"streamer", STREAMER},   {"futebol", FUTEBOL},
    {"terno", TERNO},         {"juiz", JUIZ},
    {"campeao", CAMPEAO},     {"heroi", HEROI},
}};

// Builds a fresh object on each call, so the caller may modify it freely.
Look::Record Look::defaults() {
    Record look = Record::object();
    for (const auto& v : DEFAULTS) look[std::string(v.key)] = value_json(v);
    return look;
}

// Answers OPTION for any key it does not know, even one that is no look key at all. Use
// `is_look_key` first when the key comes from outside.
Look::Kind Look::kind_of(std::string_view key) {
    if (key == "number") return Kind::NUMBER;
    return palette(key).empty() ? Kind::OPTION : Kind::COLOR;
}

// Goes by DEFAULTS, so "phrase" and the old field names are not look keys, although `sanitize`
// still reads them.
bool Look::is_look_key(std::string_view key) {
    return std::any_of(DEFAULTS.begin(), DEFAULTS.end(), [&](const Value& v) { return v.key == key; });
}

std::span<const Look::Option> Look::options(std::string_view key) {
    for (const auto& table : OPTIONS)
        if (table.key == key) return table.entries;
    return {};
}

// The views point into the static tables, so they stay valid after the vector is gone.
std::vector<std::string_view> Look::ids(std::string_view key) {
    std::vector<std::string_view> out;
    for (const auto& entry : options(key)) out.push_back(entry.id);
    return out;
}

// Looks up in two steps, from key to palette name and from name to colours. An empty span means
// the key is not a colour, and `kind_of` depends on that; a name missing from PALETTES would have
// the same effect.
std::span<const uint32_t> Look::palette(std::string_view key) {
    for (const auto& link : PALETTE_OF) {
        if (link.key != key) continue;
        for (const auto& p : PALETTES)
            if (p.name == link.palette) return p.colors;
    }
    return {};
}

// An empty result means there is nothing to apply, for "nenhuma" as for an unknown outfit.
std::span<const Look::Value> Look::preset(std::string_view outfit) {
    for (const auto& p : SKIN_PRESETS)
        if (p.outfit == outfit) return p.values;
    return {};
}

// Accepts any JSON and returns a record with exactly the keys of DEFAULTS. The input is first
// brought to the current shape, then each key is checked on its own, so one bad field costs only
// that field. Unknown fields are not copied.
Look::Record Look::sanitize(const nlohmann::ordered_json& raw) {
    Record look = defaults();
    // Null, arrays and plain values end here, before the lookups by key that need an object.
    if (!raw.is_object()) return look;

    // The pointer moves to a rewritten copy only when one is needed, so a current record is read
    // in place. The two copies are declared out here because source still points at them in the
    // loop below.
    const Json* source = &raw;
    Json migrated;
    Json with_phrase;
    // Both conditions matter: a record that already has "body" counts as current even if an old
    // "gender" is still in it.
    if (!raw.contains("body") && raw.contains("gender")) {
        migrated = migrate_old_record(raw);
        source = &migrated;
    }
    // A valid separate phrase wins over the pattern in the same record. Migrated records have no
    // such field, so this affects current ones only. The value is copied from the old source
    // before the pointer moves on.
    auto phrase = source->find("phrase");
    if (phrase != source->end() && is_phrase(*phrase)) {
        with_phrase = *source;
        with_phrase["pattern"] = *phrase;
        source = &with_phrase;
    }

    // Walking DEFAULTS instead of the input is what drops foreign fields and keeps the key order
    // fixed.
    for (const auto& v : DEFAULTS) {
        auto it = source->find(v.key);
        if (it == source->end()) continue;
        std::string key(v.key);
        if (kind_of(v.key) == Kind::OPTION) {
            // An id outside the table leaves the default already in place; there is no nearest
            // option to fall back on.
            if (find_option(v.key, *it)) look[key] = *it;
            continue;
        }
        Range range = range_of(v.key);
        // Numbers are pulled into range instead of rejected: a skin of -3 becomes 0 and 2.9
        // becomes 2. A text such as "7" is no number and leaves the default.
        if (auto n = read_clamped(*it, range.lo, range.hi)) look[key] = *n;
    }
    // Has to follow the loop, which would otherwise write the input's own shirt colours over the
    // forced ones.
    apply_phrase_rule(look);
    return look;
}

// True for every flag but FREE, so pass-only entries count too: "pirata" and "campeao" both answer
// true. An unknown key or id answers false, so false does not prove that the value exists.
bool Look::is_premium(std::string_view key, const nlohmann::ordered_json& value) {
    const Option* entry = find_option(key, value);
    return entry && entry->flag != Flag::FREE;
}

// The narrower question: "campeao" answers true and "pirata" false.
bool Look::is_pass_only(std::string_view key, const nlohmann::ordered_json& value) {
    const Option* entry = find_option(key, value);
    return entry && entry->flag == Flag::PASS_ONLY;
}

// Works on records that have not been cleaned, since `with` and `is_locked` may pass one. It looks
// only at "pattern", not at the separate "phrase" field.
bool Look::has_phrase(const nlohmann::ordered_json& look) {
    if (!look.is_object()) return false;
    auto it = look.find("pattern");
    return it != look.end() && is_phrase(*it);
}

// Tells whether this choice would be undone by the phrase rule. Keys in PHRASE_LOCKED are locked
// for every value, while "top" is locked only for "sem", so the other cuts can still be picked.
bool Look::is_locked(const nlohmann::ordered_json& look, std::string_view key,
                     const nlohmann::ordered_json& value) {
    if (!has_phrase(look)) return false;
    if (std::find(PHRASE_LOCKED.begin(), PHRASE_LOCKED.end(), key) != PHRASE_LOCKED.end()) return true;
    return key == "top" && value == "sem";
}

engine::Color Look::cloth(int index, const engine::Color& team_color) {
    // Tested before the clamp, which would otherwise turn the team marker into a palette position.
    if (index == TEAM_COLOR) return team_color;
    // An index outside the palette gives its first or last colour, so records that were never
    // cleaned can be drawn as well.
    return engine::Color::from_rgb24(CLOTH[size_t(engine::clampv(index, 0, int(CLOTH.size()) - 1))]);
}

// Team-coloured shorts are drawn at half brightness, which sets them apart from a shirt in the
// same colour: (0.8, 0.4, 0.2) becomes (0.4, 0.2, 0.1) with alpha unchanged. A colour picked from
// the palette is not darkened.
engine::Color Look::shorts_color(int index, const engine::Color& team_color) {
    if (index != TEAM_COLOR) return cloth(index, team_color);
    return engine::Color(team_color.r * 0.5f, team_color.g * 0.5f, team_color.b * 0.5f, team_color.a);
}

// Returns a changed copy and leaves the input alone. Side effects of the choice are written first,
// the chosen value after them, and `sanitize` runs last over the whole result.
Look::Record Look::with(const nlohmann::ordered_json& look, std::string_view key,
                        const nlohmann::ordered_json& value) {
    Record copy = look.is_object() ? look : defaults();
    if (key == "outfit" && value.is_string()) {
        auto values = preset(value.get_ref<const std::string&>());
        if (!values.empty()) {
            // Every preset sets the top, which a phrase shirt would override back to white.
            if (has_phrase(copy)) copy["pattern"] = "liso";
            // Runs after the phrase reset so that a preset's own pattern wins: PIRATA ends with
            // "listras", while ROBO, which has no pattern row, keeps "liso".
            for (const auto& v : values) copy[std::string(v.key)] = value_json(v);
        }
    }
    // Changing to "fem" swaps a hair style listed in SHORT_HAIRS for "rabo"; changing back does
    // not restore the old one. If "hairStyle" is missing, the lookup inserts null, which is not in
    // the list and which `sanitize` replaces with the default.
    if (key == "body" && value == "fem" && text_in(copy["hairStyle"], SHORT_HAIRS))
        copy["hairStyle"] = "rabo";
    // Also stores the outfit's own id, which the presets do not contain. Choosing "nenhuma"
    // changes just this id and leaves the clothes on.
    copy[std::string(key)] = value;
    // A rejected value ends as the default, not as what the look had before: an unknown face on a
    // "serio" look gives "feliz".
    return sanitize(copy);
}

// A seed of 0 or more gives the same look each time as long as the tables stay the same; a
// negative one asks for fresh entropy.
Look::Record Look::random(int64_t seed_value) {
    engine::Rng rng = seed_value >= 0 ? engine::Rng(seed_of(seed_value)) : engine::Rng::from_entropy();
    Record look = defaults();
    for (const auto& tab : TABS) {
        for (const auto& field : tab.fields) {
            std::string key(field.key);
            switch (kind_of(field.key)) {
                case Kind::COLOR:
                    // Draws from 0 upward, so the result is always a plain palette position.
                    look[key] = rng.randi_range(0, int64_t(palette(field.key).size()) - 1);
                    break;
                case Kind::OPTION:
                    look[key] = draw_option(rng, field.key);
                    break;
                // The shirt number stays at its default of 7 and uses up no draw.
                case Kind::NUMBER:
                    break;
            }
        }
    }
    // The outfit was drawn with the rest and is dropped here, because naming one without applying
    // its preset would not match the clothes. Skipping its draw instead would shift the whole
    // sequence for every seed.
    look["outfit"] = "nenhuma";
    // Makes bare faces more common than an even draw would. The option draw may already have given
    // "nenhum", so the real share is above 55 percent; the same goes for the 40 percent of the
    // headwear below.
    if (rng.randf() < 0.55) look["glasses"] = "nenhum";
    if (rng.randf() < 0.4) look["headAcc"] = "nenhum";
    // Needed even though each draw is valid alone: a phrase may have been drawn together with
    // "sem" or with other shirt colours.
    return sanitize(look);
}

// Uses the id as the seed, so a CPU player with an id of 0 or more looks the same in every match.
// The overrides come after the cleaning inside `random` and are not checked again, so the values
// written here must be valid themselves.
Look::Record Look::for_cpu(int64_t player_id) {
    Record look = random(player_id);
    look["topColor"] = TEAM_COLOR;
    look["bottomColor"] = TEAM_COLOR;
    // Removes a drawn phrase, whose rule would force the shirt away from the team colour the next
    // time the record is cleaned.
    look["pattern"] = "liso";
    if (look["top"] == "sem") look["top"] = "camiseta";
    // `floor_mod` keeps the index in range for negative ids as well: -1 picks the last number,
    // where the plain remainder would be negative.
    look["number"] = CPU_NUMBERS[size_t(engine::floor_mod(player_id, int64_t(CPU_NUMBERS.size())))];
    return look;
}

}  // namespace tarku
