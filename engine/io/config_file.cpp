/*
 * Keeps settings as one JSON object of sections, each an object of keys, and turns it into text
 * and back. The parser and set_value apply the same name rules, so a stored name reads back as
 * itself. Parsing fills a separate record and puts it in place only at the end, which is why a
 * refused text leaves the contents alone. Lookups treat an absent section as an empty one.
 */
#include "engine/io/config_file.hpp"

#include "engine/io/atomic_file.hpp"

namespace engine {

namespace {

constexpr std::string_view SPACES = " \t";

// The result is a view into `text`, not a copy. For "  a b " start is 2 and end is 4, which gives
// the three characters "a b"; the inner space stays.
std::string_view trimmed(std::string_view text) {
    size_t start = text.find_first_not_of(SPACES);
    if (start == std::string_view::npos) return {};
    size_t end = text.find_last_not_of(SPACES);
    return text.substr(start, end - start + 1);
}

bool has_control_character(std::string_view text) {
    for (char c : text) {
        // The cast matters where char is signed: the bytes of "é" would be negative there and
        // count as below 0x20.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return true;
    }
    return false;
}

// A name that reads back as itself: the parser trims spaces and splits on
// the first '=' and on the brackets.
std::string name_problem(std::string_view name, std::string_view what) {
    std::string quoted = "\"" + std::string(name) + "\"";
    // Must come before the front() tests below, which need at least one character.
    if (name.empty()) return "Nome de " + std::string(what) + " vazio.";
    if (trimmed(name).size() != name.size() || has_control_character(name) ||
        name.find_first_of("[]=") != std::string_view::npos || name.front() == ';' || name.front() == '#') {
        return "Nome de " + std::string(what) + " inválido: " + quoted + ".";
    }
    if (!is_valid_utf8(name)) return "Nome de " + std::string(what) + " com UTF-8 inválido.";
    return "";
}

std::string line_error(size_t line_number, std::string_view what) {
    std::string out = "Arquivo de configuração inválido (linha " + std::to_string(line_number) + "): ";
    out += what;
    // Messages from name_problem already end with a full stop; the short ones written in _parse do
    // not.
    if (!out.ends_with('.')) out += '.';
    return out;
}

}  // namespace

std::string ConfigFile::set_value(std::string_view section, std::string_view key, const Json& value) {
    std::string problem = name_problem(section, "seção");
    if (problem.empty()) problem = name_problem(key, "chave");
    if (!problem.empty()) return problem;
    if (!all_numbers_finite(value)) {
        return "Valor da chave \"" + std::string(key) + "\" recusado: número não finito.";
    }
    // A strict dump run only for its exception; the text is thrown away.
    try {
        (void)value.dump();  // throws on strings that are not valid UTF-8
    } catch (const nlohmann::json::exception&) {
        return "Valor da chave \"" + std::string(key) + "\" recusado: UTF-8 inválido.";
    }
    _sections[std::string(section)][std::string(key)] = value;
    return "";
}

// A key stored with the value null counts as found, so null comes back rather than the fallback.
Json ConfigFile::get_value(std::string_view section, std::string_view key, const Json& fallback) const {
    const Json* found = find_member(get_object(_sections, section), key);
    return found != nullptr ? *found : fallback;
}

bool ConfigFile::has_section(std::string_view section) const {
    return find_member(_sections, section) != nullptr;
}

bool ConfigFile::has_section_key(std::string_view section, std::string_view key) const {
    return find_member(get_object(_sections, section), key) != nullptr;
}

std::vector<std::string> ConfigFile::sections() const {
    std::vector<std::string> out;
    for (const auto& [name, keys] : _sections.items()) out.push_back(name);
    return out;
}

std::vector<std::string> ConfigFile::section_keys(std::string_view section) const {
    std::vector<std::string> out;
    for (const auto& [key, value] : get_object(_sections, section).items()) out.push_back(key);
    return out;
}

void ConfigFile::erase_section(std::string_view section) {
    _sections.erase(std::string(section));
}

void ConfigFile::erase_section_key(std::string_view section, std::string_view key) {
    auto it = _sections.find(std::string(section));
    if (it == _sections.end()) return;
    it->erase(std::string(key));
    // Also true when the key was absent from a section that was already empty, such as a bare
    // header leaves.
    if (it->empty()) _sections.erase(it);
}

void ConfigFile::clear() {
    _sections = Json::object();
}

std::string ConfigFile::load(const std::string& path) {
    std::string text;
    std::string error = read_file(path, MAX_FILE_BYTES, text);
    if (!error.empty()) return error;
    error = parse(text);
    if (!error.empty()) return "\"" + path + "\": " + error;
    return "";
}

std::string ConfigFile::parse(std::string_view text) {
    return _parse(text, nullptr);
}

std::vector<std::string> ConfigFile::parse_readable(std::string_view text) {
    std::vector<std::string> skipped;
    // With a list to fill, _parse never stops early and returns empty, so its result is not
    // needed.
    _parse(text, &skipped);
    return skipped;
}

std::string ConfigFile::_parse(std::string_view text, std::vector<std::string>* skipped) {
    static constexpr std::string_view BOM = "\xEF\xBB\xBF";
    // Left in, the mark would hide the "[" of a first header.
    if (text.starts_with(BOM)) text.remove_prefix(BOM.size());
    Json parsed = Json::object();
    Json* current = nullptr;
    size_t line_number = 0;
    std::string error;
    // False when the caller wants the first problem only.
    auto skip_line = [&](std::string_view what) {
        error = line_error(line_number, what);
        if (!skipped) return false;
        skipped->push_back(error);
        error.clear();
        return true;
    };
    while (!text.empty()) {
        ++line_number;
        size_t end = text.find('\n');
        std::string_view raw = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // Handles "\r\n" line ends: trimmed() leaves the "\r", and "[a]\r" would fail the test for
        // a closing bracket.
        if (raw.ends_with('\r')) raw.remove_suffix(1);
        std::string_view line = trimmed(raw);
        if (line.empty() || line.front() == ';' || line.front() == '#') continue;

        if (line.front() == '[') {
            // A lone "[" fails here because its last character is not "]", so the size below is at
            // least 2 and size - 2 cannot wrap. "[]" passes, and its empty name is refused by
            // name_problem.
            std::string problem = line.back() != ']' ? "falta o \"]\" da seção" : "";
            std::string_view name = problem.empty() ? trimmed(line.substr(1, line.size() - 2)) : "";
            if (problem.empty()) problem = name_problem(name, "seção");
            if (!problem.empty()) {
                current = nullptr;  // its keys belong to no section that reads
                if (skip_line(problem)) continue;
                return error;
            }
            // The pointer stays good because `parsed` gains members only on this line, where it is
            // taken again.
            current = &parsed[std::string(name)];  // a repeated header continues its section
            if (current->is_null()) *current = Json::object();
            continue;
        }
        // Only the first "=" splits, so a="x=y" gives the key a and the value "x=y".
        size_t equals = line.find('=');
        std::string problem;
        if (equals == std::string_view::npos) problem = "esperava chave=valor";
        else if (current == nullptr) problem = "chave fora de uma seção";
        std::string_view key = problem.empty() ? trimmed(line.substr(0, equals)) : "";
        if (problem.empty()) problem = name_problem(key, "chave");
        // A key seen again in the same section takes the later value.
        Json value;
        std::string value_error;
        if (problem.empty() && !parse_json_limited(trimmed(line.substr(equals + 1)), MAX_FILE_BYTES,
                                                   MAX_VALUE_DEPTH, value, &value_error)) {
            problem = "valor de \"" + std::string(key) + "\": " + value_error;
        }
        if (!problem.empty()) {
            if (skip_line(problem)) continue;
            return error;
        }
        (*current)[std::string(key)] = std::move(value);
    }
    _sections = std::move(parsed);
    return "";
}

// Gives "[a]\nx=1\n" for a section a holding x = 1. Each value takes a single line, since
// dump_json writes no breaks and JSON escapes those inside strings; the parser depends on that.
std::string ConfigFile::to_text() const {
    std::string out;
    for (const auto& [section, keys] : _sections.items()) {
        if (!out.empty()) out += '\n';
        out += '[' + section + "]\n";
        for (const auto& [key, value] : keys.items()) {
            out += key + '=' + dump_json(value) + '\n';
        }
    }
    return out;
}

std::string ConfigFile::save(const std::string& path) const {
    return write_file_atomic(path, to_text());
}

}  // namespace engine
