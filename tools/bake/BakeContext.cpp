/*
 * Gives the bake steps their file access and typed reads, and turns bad input into a BakeError
 * that names the file and field. SourceReader's String and Number go through Require, and its
 * failures end in Fail, which throws. WriteJson goes through OutPath, which records the path
 * before anything reaches the disk, so Has can answer in the check pass as well.
 */
#include "tools/bake/BakeContext.h"

#include <fmt/format.h>

#include <fstream>

namespace figura::bake {

// The base is initialised before the members, so the message is built while f and fld still hold
// their text; only then are they moved out.
BakeError::BakeError(std::string f, std::string fld, const std::string& what)
    : std::runtime_error(fld.empty() ? fmt::format("{}: {}", f, what) : fmt::format("{}: {}: {}", f, fld, what)),
      file(std::move(f)), field(std::move(fld)) {}

std::string FieldPath(std::string_view base, std::string_view key) {
    if (base.empty()) return std::string(key);
    // An index joins without a dot: "buttons" and "[2]" give "buttons[2]", and adding "size" to
    // that gives "buttons[2].size".
    if (!key.empty() && key.front() == '[') return fmt::format("{}{}", base, key);
    return fmt::format("{}.{}", base, key);
}

Json BakeContext::ReadJson(const std::string& relPath) const {
    const auto file = contentDir / relPath;
    std::ifstream in(file);
    if (!in) throw BakeError(relPath, "", "cannot open the file");
    try {
        return Json::parse(in, nullptr, true, /*ignore_comments=*/true);
    } catch (const Json::parse_error& e) {
        // nlohmann's message carries line and column
        throw BakeError(relPath, "", fmt::format("not valid JSON ({})", e.what()));
    }
}

std::filesystem::path BakeContext::OutPath(const std::string& relPath) {
    const auto file = outDir / relPath;
    made.insert(relPath);
    if (!checking) std::filesystem::create_directories(file.parent_path());
    return file;
}

bool BakeContext::Has(const std::string& relPath) const {
    std::error_code ec;
    return made.contains(relPath) || std::filesystem::is_regular_file(outDir / relPath, ec);
}

// grabPoints and checking stay as they are. Clearing sprites matters: BakeRigAtlas skips a rig
// whose first part is already listed, so entries left from the check pass would keep its atlas
// from being painted.
void BakeContext::ResetPass() {
    sprites.clear();
    fonts.clear();
    made.clear();
}

void BakeContext::WriteJson(const std::string& relPath, const Json& j, bool compact) {
    const auto file = OutPath(relPath);
    if (checking) return;
    std::ofstream out(file, std::ios::trunc);
    out << (compact ? j.dump() : j.dump(1, '\t')) << '\n';
    if (!out) throw BakeError(relPath, "", fmt::format("cannot write {}", file.string()));
}

void SourceReader::Fail(const std::string& field, const std::string& what) const { throw BakeError(file, field, what); }

// Returns a reference into obj, which must outlive it. A key that holds null counts as present,
// and the type checks in String and Number then reject it.
const Json& SourceReader::Require(const Json& obj, const std::string& key, const std::string& where) const {
    if (!obj.is_object()) Fail(where, "expected an object");
    auto it = obj.find(key);
    if (it == obj.end()) Fail(FieldPath(where, key), "missing");
    return *it;
}

std::string SourceReader::String(const Json& obj, const std::string& key, const std::string& where) const {
    const Json& v = Require(obj, key, where);
    if (!v.is_string()) Fail(FieldPath(where, key), "expected a text");
    return v.get<std::string>();
}

std::string SourceReader::String(const Json& obj, const std::string& key, const std::string& where,
                                 const std::string& def) const {
    // The default covers only an absent key or a non-object; a present value of another type still
    // fails.
    if (!obj.is_object() || !obj.contains(key)) return def;
    return String(obj, key, where);
}

double SourceReader::Number(const Json& obj, const std::string& key, const std::string& where) const {
    const Json& v = Require(obj, key, where);
    if (!v.is_number()) Fail(FieldPath(where, key), "expected a number");
    return v.get<double>();
}

double SourceReader::Number(const Json& obj, const std::string& key, const std::string& where, double def) const {
    if (!obj.is_object() || !obj.contains(key)) return def;
    return Number(obj, key, where);
}

std::array<double, 4> SourceReader::Color(const Json& value, const std::string& field) const {
    if (!value.is_string()) Fail(field, "expected a colour \"#rrggbb\" or \"#rrggbbaa\"");
    const std::string s = value.get<std::string>();
    const bool ok = (s.size() == 7 || s.size() == 9) && s[0] == '#' &&
                    s.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
    if (!ok) Fail(field, fmt::format("\"{}\" is not a colour \"#rrggbb\" or \"#rrggbbaa\"", s));
    // At most eight hex digits remain, so stoul can neither fail nor overflow. "#ff800040" gives
    // rgb ff8000, or 1.0, 0.502 and 0.0, and alpha 40 hex, 64 / 255 = 0.251.
    const unsigned long n = std::stoul(s.substr(1), nullptr, 16);
    const unsigned long rgb = s.size() == 9 ? n >> 8 : n;
    return {((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0, (rgb & 0xff) / 255.0,
            s.size() == 9 ? (n & 0xff) / 255.0 : 1.0};
}

void SourceReader::RequireVersion(const Json& root) const {
    if (!root.is_object()) Fail("", "expected a JSON object at the top");
    const Json& v = Require(root, "version", "");
    // A version written as 1.0 is refused too, since it parses as a floating-point number.
    if (!v.is_number_integer() || v.get<int>() < 1) Fail("version", "expected a positive whole number");
}

} // namespace figura::bake
