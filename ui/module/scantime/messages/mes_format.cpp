/*
 * Turns a message text and a typed argument list into the finished text. Args carries the type
 * string beside the values, but format works from the values alone; the type string serves only
 * objectCount, whose answer lets a caller decide whether to run stringPlaceholdersToObjects before
 * formatting.
 */
#include "ui/module/scantime/messages/mes_format.h"

namespace mes {

Args::Args(std::string types, std::initializer_list<Arg> values) : Args(std::move(types), std::vector<Arg>(values)) {}

Args::Args(std::string types, std::vector<Arg> values) : mTypes(std::move(types)), mValues(std::move(values)) {
    if (mValues.size() > kMaxArgs) mValues.resize(kMaxArgs);
}

// Steps by two, so a "%@" counts only at an even offset: "%@%d%@" gives 2, and a trailing single
// character is ignored.
int Args::objectCount() const {
    int count = 0;
    for (std::size_t i = 0; i + 1 < mTypes.size(); i += 2)
        if (mTypes[i] == '%' && mTypes[i + 1] == '@') ++count;
    return count;
}

std::string format(std::string_view text, const std::vector<Arg>& args) {
    std::string out;
    out.reserve(text.size());
    std::size_t next = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '%' || i + 1 >= text.size()) {
            out += c;
            continue;
        }
        const char kind = text[i + 1];
        if (kind == '%') {
            out += '%';
            ++i;
            continue;
        }
        if (kind != '@' && kind != 's' && kind != 'd' && kind != 'i') {
            out += c;  // "%n", "%x", "%1$@" and the like are text
            continue;
        }
        ++i;
        // The argument is used up even when its kind does not fit: "%d %s" with the strings "a"
        // and "b" gives "%d b".
        const Arg* arg = next < args.size() ? &args[next++] : nullptr;
        const auto* s = arg ? std::get_if<std::string>(arg) : nullptr;
        const auto* n = arg ? std::get_if<std::int32_t>(arg) : nullptr;
        if (kind == '@' && (s || n))
            out += s ? *s : std::to_string(*n);
        else if (kind == 's' && s)
            out += *s;
        else if ((kind == 'd' || kind == 'i') && n)
            out += std::to_string(*n);
        else
            out.append(text.substr(i - 1, 2));
    }
    return out;
}

std::string stringPlaceholdersToObjects(std::string_view text) {
    std::string out(text);
    for (std::size_t i = 0; i + 1 < out.size(); ++i) {
        if (out[i] != '%') continue;
        if (out[i + 1] == 's') out[i + 1] = '@';
        // Skipping the second character keeps "%%s" as it is, since its "s" follows a finished
        // pair.
        ++i;  // "%%" is a percent sign, not the start of a placeholder
    }
    return out;
}

}  // namespace mes
