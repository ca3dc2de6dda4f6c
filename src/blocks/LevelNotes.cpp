/*
 * Extracts one lowercased word from a level's notes text and warns where neighbouring levels share
 * it. Both functions work on data passed in, so list order is the caller's job.
 */
#include "blocks/LevelNotes.h"

#include <cctype>

namespace pelomir {

std::optional<std::string> ReadMechanicTag(std::string_view notes) {
    constexpr std::string_view prefix = "Mechanic:";
    size_t at = 0;
    while (at < notes.size()) {
        size_t end = notes.find('\n', at);
        std::string_view line = notes.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
        // Moves on before the prefix test, so the continue below cannot revisit the same line.
        at = end == std::string_view::npos ? notes.size() : end + 1;
        if (!line.starts_with(prefix)) continue;
        std::string word;
        // Leading whitespace is skipped and the next whitespace ends the word: "Mechanic:  Drag
        // it" gives "drag".
        for (char c : line.substr(prefix.size())) {
            if (std::isspace(static_cast<unsigned char>(c))) {
                if (!word.empty()) break;
                continue;
            }
            word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        // A first tag line without a word ends the search; later ones are not consulted.
        if (word.empty()) return std::nullopt;
        return word;
    }
    return std::nullopt;
}

std::vector<std::string> NeighbourMechanicWarnings(const std::vector<LevelMechanic>& levels) {
    std::vector<std::string> out;
    for (size_t i = 0; i < levels.size(); ++i) {
        const LevelMechanic& l = levels[i];
        if (!l.tag) {
            out.push_back("levels/" + l.key + ".notes.md: no \"Mechanic: <word>\" line");
            continue;
        }
        if (i > 0 && levels[i - 1].tag == l.tag)
            out.push_back("levels/" + l.key + ".notes.md: mechanic \"" + *l.tag + "\" again right after " +
                          levels[i - 1].key);
    }
    return out;
}

}  // namespace pelomir
