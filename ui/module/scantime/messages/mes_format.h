// The arguments of a message and the one formatter of every table text of the scan-time windows and
// the adjustment dialogs. Table texts are data, never printf formats: a placeholder takes the next
// argument only when it fits, everything else stays as written.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace mes {

using Arg = std::variant<std::string, std::int32_t>;

// The argument-type string ("%@%d", two characters per argument) and up to kMaxArgs values.
class Args {
public:
    static constexpr std::size_t kMaxArgs = 8;
    Args() = default;
    // Values beyond kMaxArgs are dropped.
    Args(std::string types, std::initializer_list<Arg> values);
    Args(std::string types, std::vector<Arg> values);

    const std::string& types() const { return mTypes; }
    const std::vector<Arg>& values() const { return mValues; }
    // How many two-character pieces at even offsets of the type string are "%@".
    int objectCount() const;

private:
    std::string mTypes;
    std::vector<Arg> mValues;
};

// "%@" any argument, "%s" a string, "%d" and "%i" an integer, each taking the next argument in
// order; a placeholder whose argument is missing or of the other kind stays as written (the
// argument is still its own); surplus arguments are ignored; "%%" is "%"; any other "%" sequence
// stays as written.
std::string format(std::string_view text, const std::vector<Arg>& args);
inline std::string format(std::string_view text, const Args& args) { return format(text, args.values()); }

// Every "%s" of text rewritten to "%@".
std::string stringPlaceholdersToObjects(std::string_view text);

}  // namespace mes
