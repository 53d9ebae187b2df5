/*
 * Turns skeleton JSON into shared, read-only SkeletonData whose names have been resolved to list
 * indices. Text goes from LoadText to Load, which calls Parse and logs its error, while the loader
 * registered with Assets hands its JSON straight to Load. Parse makes one Reader per document, and
 * the Reader fills a single SkeletonData section by section. The section order matters because
 * names are looked up at once in the lists built so far: slots need bones, skins need both, and
 * animations need all of these plus the events.
 */
#include "engine/skeleton/SkeletonJson.h"

#include "engine/assets/Assets.h"
#include "engine/core/JsonText.h"
#include "engine/core/Log.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <stdexcept>

// One pass over the file builds the data; any problem throws a LoadError naming the item, caught at the
// boundary and turned into a single log line. Bones may be listed in any order: they are sorted so that
// parents come first (which also finds cycles), and every later reference uses the sorted indices.

namespace figura::engine {

namespace {

using Json = nlohmann::json;

// Counted per list in ArrayAt, over the whole file for attachments, and times four for the
// influences of one mesh.
constexpr size_t MAX_ITEMS = 10000;         // bones, slots, attachments, keys: far above any real skeleton
constexpr size_t MAX_MESH_VERTICES = 65535; // triangle indices are 16-bit
// How far the weights of one vertex may sum from 1: 0.995 passes, 0.98 is rejected. Accepted
// weights are stored as given, without rescaling.
constexpr float WEIGHT_TOLERANCE = 0.01f;

// A type of its own, so that Parse can tell these ready-made messages from exceptions thrown by
// the JSON library.
struct LoadError : std::runtime_error {
    LoadError(const std::string& item, const std::string& what) : std::runtime_error(item + ": " + what) {}
};

std::string Quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

// Treats an explicit null like an absent key, so every optional setting read through here falls
// back to its default in both cases. The pointer refers into obj and lives only as long as that
// JSON does.
const Json* Member(const Json& obj, const char* key) {
    const auto it = obj.find(key);
    return it == obj.end() || it->is_null() ? nullptr : &*it;
}

// The default applies only when the key is absent or null; a value of the wrong type is an error,
// not a fallback. The range is checked on the double, before narrowing to float.
float Number(const Json& obj, const char* key, float def, const std::string& item) {
    const Json* v = Member(obj, key);
    if (!v) return def;
    if (!v->is_number()) throw LoadError(item, std::string("\"") + key + "\" must be a number");
    const double d = v->get<double>();
    if (!std::isfinite(d) || std::fabs(d) > 1e9)
        throw LoadError(item, std::string("\"") + key + "\" is not a finite number");
    return static_cast<float>(d);
}

// For list elements, which have no key and no default: null is an error here, unlike in Number.
float NumberValue(const Json& v, const std::string& item) {
    if (!v.is_number()) throw LoadError(item, "expected a number");
    const double d = v.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > 1e9) throw LoadError(item, "number is not finite");
    return static_cast<float>(d);
}

// A number written with a fraction, such as 2.0, is refused, because the JSON library stores it as
// floating point. The value is held as long long so that the limits of int can be tested before
// the cast.
int Integer(const Json& obj, const char* key, int def, const std::string& item) {
    const Json* v = Member(obj, key);
    if (!v) return def;
    if (!v->is_number_integer()) throw LoadError(item, std::string("\"") + key + "\" must be a whole number");
    const long long n = v->get<long long>();
    if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
        throw LoadError(item, std::string("\"") + key + "\" is out of range");
    return static_cast<int>(n);
}

// An empty string in the file is returned as it is and does not bring in def, so callers that need
// a name test for empty themselves.
std::string Text(const Json& obj, const char* key, const std::string& def, const std::string& item) {
    const Json* v = Member(obj, key);
    if (!v) return def;
    if (!v->is_string()) throw LoadError(item, std::string("\"") + key + "\" must be a text");
    return v->get<std::string>();
}

// Returns its argument so the check can wrap an expression in place. The result is a reference to
// the caller's JSON, so a temporary must not be kept through it.
const Json& ObjectAt(const Json& v, const std::string& item) {
    if (!v.is_object()) throw LoadError(item, "expected an object");
    return v;
}

// Besides the type, this bounds the length before a caller loops over the list or allocates for
// it.
const Json& ArrayAt(const Json& v, const std::string& item) {
    if (!v.is_array()) throw LoadError(item, "expected a list");
    if (v.size() > MAX_ITEMS) throw LoadError(item, "too many entries");
    return v;
}

// Accepts hex text or a list of 3 or 4 numbers; alpha is 1 when left out. Text that fails the
// pattern drops out of the first branch and reaches the throw at the end.
Color ColorValue(const Json& v, const std::string& item) {
    if (v.is_string()) {
        const std::string s = v.get<std::string>();
        if ((s.size() == 7 || s.size() == 9) && s[0] == '#' &&
            s.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos) {
            // The pattern test leaves exactly 6 or 8 hex digits, which fit an unsigned long.
            // "#ff800040" gives n = 0xff800040: the shift by 8 leaves 0xff8000, so red is 1, green
            // 128/255 = 0.502 and blue 0, and the low byte gives alpha 64/255 = 0.251.
            const unsigned long n = std::stoul(s.substr(1), nullptr, 16);
            const bool alpha = s.size() == 9;
            const unsigned long rgb = alpha ? n >> 8 : n;
            return {static_cast<float>((rgb >> 16) & 0xff) / 255.0f, static_cast<float>((rgb >> 8) & 0xff) / 255.0f,
                    static_cast<float>(rgb & 0xff) / 255.0f, alpha ? static_cast<float>(n & 0xff) / 255.0f : 1.0f};
        }
    } else if (v.is_array() && (v.size() == 3 || v.size() == 4)) {
        float c[4] = {1, 1, 1, 1};
        // Out-of-range channels are clamped, not rejected: [2, 0.5, -1] becomes 1, 0.5, 0 with
        // alpha 1.
        for (size_t i = 0; i < v.size(); ++i) c[i] = std::clamp(NumberValue(v[i], item), 0.0f, 1.0f);
        return {c[0], c[1], c[2], c[3]};
    }
    throw LoadError(item, "expected a colour \"#rrggbb[aa]\" or [r, g, b(, a)]");
}

Color ColorMember(const Json& obj, const char* key, const std::string& item) {
    const Json* v = Member(obj, key);
    return v ? ColorValue(*v, item + " " + key) : Color{};
}

// Holds the data under construction together with the lookup tables needed only while reading. Its
// methods depend on what earlier ones stored, so Read is the one entry point and sets their order.
class Reader {
public:
    explicit Reader(std::string_view file) { d.name = std::string(file); }

    // Bones must be present, while the other sections may be missing or null. An exception from
    // any step abandons the whole read, so no half-filled data leaves this class.
    SkeletonData Read(const Json& root) {
        ObjectAt(root, "file");
        const Json* version = Member(root, "version");
        if (!version || !version->is_number_integer()) throw LoadError("version", "missing or not a whole number");
        // The match is exact: older and newer versions are both refused, so a change of the format
        // constant needs all skeleton files to follow.
        if (version->get<long long>() != SkeletonJson::VERSION)
            throw LoadError("version", std::to_string(version->get<long long>()) + " is not supported (expected " +
                                           std::to_string(SkeletonJson::VERSION) + ")");
        d.atlasPath = Text(root, "atlas", "", "atlas");
        // A negative value in the file becomes 0 here and raises no error.
        d.defaultMix = std::max(0.0f, Number(root, "defaultMix", 0.0f, "defaultMix"));
        ReadBones(root);
        ReadSlots(root);
        if (const Json* skins = Member(root, "skins")) ReadSkins(ObjectAt(*skins, "skins"));
        // Has to wait for the skins, since a slot's starting attachment is valid only if some skin
        // offers it. It also runs when the file has no skins, so that a slot naming an attachment
        // still fails then.
        ResolveSlotAttachments();
        if (const Json* events = Member(root, "events")) ReadEvents(ObjectAt(*events, "events"));
        if (const Json* anims = Member(root, "animations")) ReadAnimations(ObjectAt(*anims, "animations"));
        if (const Json* mixes = Member(root, "mixes")) ReadMixes(ArrayAt(*mixes, "mixes"));
        // The setup pose is copied from the sorted bones, so setup.bones[i] belongs to bones[i],
        // and setup.slotColors[i] to slots[i] likewise.
        d.setup.bones.reserve(d.bones.size());
        for (const BoneData& b : d.bones) d.setup.bones.push_back({b.x, b.y, b.rotation, b.scaleX, b.scaleY});
        for (const SlotData& s : d.slots) d.setup.slotColors.push_back(s.color);
        // A member is not moved by a plain return, so std::move spares a copy of all the lists. It
        // leaves this Reader spent: use a new one for each document.
        return std::move(d);
    }

private:
    // Builds the place shown in error messages, such as bones[3] "arm", or just bones[3] while the
    // name has not been read yet.
    static std::string Item(const char* list, size_t i, std::string_view name) {
        return std::string(list) + "[" + std::to_string(i) + "]" + (name.empty() ? "" : " " + Quoted(name));
    }

    // Turns a name into its index or throws, so callers can use the result without testing for -1.
    // It is valid only after ReadBones has finished, when the indices are final.
    int Bone(std::string_view name, const std::string& item) const {
        const int b = d.FindBone(name);
        if (b < 0) throw LoadError(item, "bone " + Quoted(name) + " not found");
        return b;
    }
    int Slot(std::string_view name, const std::string& item) const {
        const int s = d.FindSlot(name);
        if (s < 0) throw LoadError(item, "slot " + Quoted(name) + " not found");
        return s;
    }
    // Gives each distinct attachment name one number, in order of first use. The emplace offers
    // the next free index and keeps the old one if the name is known: "a", "b", "a" yields 0, 1,
    // 0, and attachmentNames grows only twice.
    int NameIndex(const std::string& name) {
        const auto [it, added] = attachmentNameIndex.emplace(name, static_cast<int>(d.attachmentNames.size()));
        if (added) d.attachmentNames.push_back(name);
        return it->second;
    }
    // Works like NameIndex for regions, so attachments that name the same region share one entry
    // in regionNames.
    int RegionIndex(const std::string& name) {
        const auto [it, added] = regionIndex.emplace(name, static_cast<int>(d.regionNames.size()));
        if (added) d.regionNames.push_back(name);
        return it->second;
    }

    // Works in three steps: read all bones in file order, turn parent names into file indices,
    // then append them to the data in sorted order and translate the parent links. Parents cannot
    // be resolved in the first loop, because a bone may come before its parent.
    void ReadBones(const Json& root) {
        const Json* list = Member(root, "bones");
        if (!list) throw LoadError("bones", "missing");
        ArrayAt(*list, "bones");
        if (list->empty()) throw LoadError("bones", "a skeleton needs at least one bone");
        std::vector<BoneData> raw;
        std::vector<std::string> parents;
        std::map<std::string, size_t, std::less<>> byName;
        for (size_t i = 0; i < list->size(); ++i) {
            const Json& j = ObjectAt((*list)[i], Item("bones", i, ""));
            BoneData b;
            b.name = Text(j, "name", "", Item("bones", i, ""));
            const std::string item = Item("bones", i, b.name);
            if (b.name.empty()) throw LoadError(item, "needs a name");
            // Parents, slots and timelines refer to bones by name, so a second bone of the same
            // name would make those references ambiguous.
            if (!byName.emplace(b.name, i).second) throw LoadError(item, "a bone of this name exists already");
            b.x = Number(j, "x", 0, item);
            b.y = Number(j, "y", 0, item);
            b.rotation = Number(j, "rotation", 0, item);
            b.scaleX = Number(j, "scaleX", 1, item);
            b.scaleY = Number(j, "scaleY", 1, item);
            b.length = Number(j, "length", 0, item);
            parents.push_back(Text(j, "parent", "", item));
            raw.push_back(std::move(b));
        }
        // Indices here are still positions in the file. A bone without a parent keeps -1, and
        // several such roots are allowed.
        std::vector<int> parentOf(raw.size(), -1);
        for (size_t i = 0; i < raw.size(); ++i) {
            if (parents[i].empty()) continue;
            const auto it = byName.find(parents[i]);
            if (it == byName.end())
                throw LoadError(Item("bones", i, raw[i].name), "parent " + Quoted(parents[i]) + " not found");
            parentOf[i] = static_cast<int>(it->second);
        }
        // parents first, keeping the file's order otherwise; a bone met again on its own ancestor walk is a cycle
        std::vector<int> state(raw.size(), 0); // 0 new, 1 on the walk, 2 placed
        // Maps a position in the file to the position in the sorted list.
        std::vector<int> newIndex(raw.size(), -1);
        // Each walk climbs until it passes a root or meets a placed bone, and the chain is then
        // placed from the top down. With hand, arm, root in the file, the walk from hand collects
        // 0, 1, 2 and places them in reverse, so newIndex becomes 2, 1, 0. The later starts find
        // their bones placed and do nothing.
        for (size_t start = 0; start < raw.size(); ++start) {
            std::vector<size_t> chain;
            for (int b = static_cast<int>(start); b >= 0 && state[static_cast<size_t>(b)] != 2;
                 b = parentOf[static_cast<size_t>(b)]) {
                // Finished walks leave only state 2 behind, so a 1 can only come from the current
                // walk. A bone that is its own parent is caught here too, on its second step.
                if (state[static_cast<size_t>(b)] == 1)
                    throw LoadError(Item("bones", static_cast<size_t>(b), raw[static_cast<size_t>(b)].name),
                                    "cycle in the bone hierarchy");
                state[static_cast<size_t>(b)] = 1;
                chain.push_back(static_cast<size_t>(b));
            }
            for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
                state[*it] = 2;
                newIndex[*it] = static_cast<int>(d.bones.size());
                d.bones.push_back(raw[*it]);
            }
        }
        // Needs a loop of its own, after all bones are placed, to translate both ends of each link
        // through newIndex. The parent's index is then lower than the child's, so one forward pass
        // over the bones meets parents first.
        for (size_t i = 0; i < raw.size(); ++i) {
            BoneData& b = d.bones[static_cast<size_t>(newIndex[i])];
            b.parent = parentOf[i] < 0 ? -1 : newIndex[static_cast<size_t>(parentOf[i])];
        }
    }

    // Slots keep the order of the file, and their indices follow it. A file without slots is
    // accepted.
    void ReadSlots(const Json& root) {
        const Json* list = Member(root, "slots");
        if (!list) return;
        ArrayAt(*list, "slots");
        for (size_t i = 0; i < list->size(); ++i) {
            const Json& j = ObjectAt((*list)[i], Item("slots", i, ""));
            SlotData s;
            s.name = Text(j, "name", "", Item("slots", i, ""));
            const std::string item = Item("slots", i, s.name);
            if (s.name.empty()) throw LoadError(item, "needs a name");
            if (d.FindSlot(s.name) >= 0) throw LoadError(item, "a slot of this name exists already");
            const std::string bone = Text(j, "bone", "", item);
            if (bone.empty()) throw LoadError(item, "needs a bone");
            s.bone = Bone(bone, item);
            s.color = ColorMember(j, "color", item);
            // Only the name is kept for now, at the same index as the slot, because the skins that
            // define attachments have not been read. ResolveSlotAttachments relies on the two
            // lists staying in step.
            slotAttachment.push_back(Text(j, "attachment", "", item));
            d.slots.push_back(std::move(s));
        }
    }

    // The JSON library keeps object members sorted by key, so skin indices follow the alphabet and
    // not the file. Keys are unique within an object, which is why there is no test for duplicates
    // here as there is for bones and slots.
    void ReadSkins(const Json& skins) {
        for (const auto& [skinName, slotsJson] : skins.items()) {
            const std::string skinItem = "skins " + Quoted(skinName);
            SkinData skin;
            skin.name = skinName;
            for (const auto& [slotName, attachments] : ObjectAt(slotsJson, skinItem).items()) {
                const std::string slotItem = skinItem + " slot " + Quoted(slotName);
                const int slot = Slot(slotName, slotItem);
                for (const auto& [attName, aj] : ObjectAt(attachments, slotItem).items()) {
                    const std::string item = slotItem + " attachment " + Quoted(attName);
                    if (d.attachments.size() >= MAX_ITEMS) throw LoadError(item, "too many attachments");
                    d.attachments.push_back(ReadAttachment(attName, ObjectAt(aj, item), item));
                    // The attachment was appended just above, so its index is the size minus 1.
                    // Attachments of all skins share one list, while the name index is common to
                    // equal names in different skins.
                    skin.entries.push_back({slot, NameIndex(attName), static_cast<int>(d.attachments.size()) - 1});
                }
            }
            // Orders entries by slot index and then by name index, which is the order of first use
            // and not the alphabet. A slot and name pair occurs once per skin, so the order has no
            // ties.
            std::sort(skin.entries.begin(), skin.entries.end(), [](const SkinData::Entry& a, const SkinData::Entry& b) {
                return a.slot != b.slot ? a.slot < b.slot : a.name < b.name;
            });
            // The index is taken before the push, when the size equals the position this skin is
            // about to get.
            if (skin.name == "default") d.defaultSkin = static_cast<int>(d.skins.size());
            d.skins.push_back(std::move(skin));
        }
    }

    // A region is reduced to four corners and a mesh to its vertex lists. The type defaults to
    // region, and both kinds share the name, region and colour read first.
    AttachmentData ReadAttachment(const std::string& name, const Json& j, const std::string& item) {
        AttachmentData a;
        a.name = name;
        const std::string type = Text(j, "type", "region", item);
        // The region defaults to the attachment's own name, so it need be given only where the two
        // differ.
        a.region = RegionIndex(Text(j, "region", name, item));
        a.color = ColorMember(j, "color", item);
        if (type == "region") {
            a.kind = AttachmentKind::Region;
            const float w = Number(j, "width", 0, item), h = Number(j, "height", 0, item);
            if (w <= 0 || h <= 0) throw LoadError(item, "a region needs a positive width and height");
            const Mat23 m =
                Mat23::FromTRS({Number(j, "x", 0, item), Number(j, "y", 0, item)}, Number(j, "rotation", 0, item),
                               {Number(j, "scaleX", 1, item), Number(j, "scaleY", 1, item)});
            // The rectangle is centred on the origin and then transformed, so the offset, rotation
            // and scale are already contained in the corners. With width 100, height 40 and x 10,
            // the corners are (-40, -20), (60, -20), (60, 20) and (-40, 20).
            const float hw = w * 0.5f, hh = h * 0.5f;
            a.corners[0] = m.Apply({-hw, -hh});
            a.corners[1] = m.Apply({hw, -hh});
            a.corners[2] = m.Apply({hw, hh});
            a.corners[3] = m.Apply({-hw, hh});
            return a;
        }
        if (type != "mesh") throw LoadError(item, "unknown attachment type " + Quoted(type));
        a.kind = AttachmentKind::Mesh;
        const Json* uvs = Member(j, "uvs");
        if (!uvs) throw LoadError(item, "a mesh needs \"uvs\"");
        // The list limit counts numbers, not vertices: 10000 entries make at most 5000 vertices.
        ArrayAt(*uvs, item + " uvs");
        if (uvs->size() % 2 != 0 || uvs->size() < 6)
            throw LoadError(item, "\"uvs\" needs pairs for at least 3 vertices");
        const size_t n = uvs->size() / 2;
        if (n > MAX_MESH_VERTICES) throw LoadError(item, "too many mesh vertices");
        for (size_t i = 0; i < n; ++i)
            a.uvs.push_back({NumberValue((*uvs)[2 * i], item + " uvs"), NumberValue((*uvs)[2 * i + 1], item + " uvs")});
        const Json* tris = Member(j, "triangles");
        if (!tris) throw LoadError(item, "a mesh needs \"triangles\"");
        ArrayAt(*tris, item + " triangles");
        if (tris->empty() || tris->size() % 3 != 0) throw LoadError(item, "\"triangles\" needs whole triangles");
        // Each index is checked against the vertex count before it is narrowed to 16 bits, so a
        // triangle cannot point past the mesh or wrap to another vertex.
        for (size_t i = 0; i < tris->size(); ++i) {
            const Json& t = (*tris)[i];
            if (!t.is_number_integer() || t.get<long long>() < 0 || t.get<long long>() >= static_cast<long long>(n))
                throw LoadError(item, "triangle index " + std::to_string(i) +
                                          " is out of range (vertices: " + std::to_string(n) + ")");
            a.triangles.push_back(static_cast<uint16_t>(t.get<long long>()));
        }
        const Json* verts = Member(j, "vertices");
        const Json* weights = Member(j, "weights");
        // The test is true when both are given or both are missing, since a mesh has either plain
        // positions or weighted ones.
        if ((verts != nullptr) == (weights != nullptr))
            throw LoadError(item, "a mesh needs either \"vertices\" or \"weights\"");
        if (verts) {
            ArrayAt(*verts, item + " vertices");
            if (verts->size() != 2 * n)
                throw LoadError(item, "\"vertices\" must give x, y for each of the " + std::to_string(n) + " vertices");
            for (size_t i = 0; i < n; ++i)
                a.vertices.push_back({NumberValue((*verts)[2 * i], item + " vertices"),
                                      NumberValue((*verts)[2 * i + 1], item + " vertices")});
            return a;
        }
        ArrayAt(*weights, item + " weights");
        if (weights->size() != n)
            throw LoadError(item, "\"weights\" must have one list per vertex (" + std::to_string(n) + ")");
        // Influences of all vertices lie in one flat list, and influenceStart marks where each
        // vertex begins. It has n + 1 entries: vertices with 2 and 1 influences give 0, 2, 3, so
        // vertex i owns the range from entry i up to, but not including, entry i + 1.
        a.influenceStart.push_back(0);
        for (size_t i = 0; i < n; ++i) {
            const std::string vi = item + " weights[" + std::to_string(i) + "]";
            const Json& list = ArrayAt((*weights)[i], vi);
            if (list.empty()) throw LoadError(vi, "a vertex needs at least one bone");
            float sum = 0.0f;
            for (const Json& inf : list) {
                if (!inf.is_array() || inf.size() != 4 || !inf[0].is_string())
                    throw LoadError(vi, "each influence is [bone, x, y, weight]");
                MeshInfluence m;
                m.bone = Bone(inf[0].get<std::string>(), vi);
                m.x = NumberValue(inf[1], vi);
                m.y = NumberValue(inf[2], vi);
                m.weight = NumberValue(inf[3], vi);
                // Checked one by one, because a negative weight could hide in a correct sum, as in
                // 1.5 and -0.5.
                if (m.weight < 0.0f) throw LoadError(vi, "negative weight");
                sum += m.weight;
                a.influences.push_back(m);
            }
            if (std::fabs(sum - 1.0f) > WEIGHT_TOLERANCE)
                throw LoadError(vi, "weights sum to " + std::to_string(sum) + ", not 1");
            // The total is checked after each vertex, so a mesh of many long lists is stopped
            // early instead of after all its influences are stored.
            if (a.influences.size() > MAX_ITEMS * 4) throw LoadError(item, "too many influences");
            a.influenceStart.push_back(static_cast<uint32_t>(a.influences.size()));
        }
        return a;
    }

    // An attachment name is known for a slot when some skin gives the slot that name.
    bool Known(int slot, int name) const {
        // The name index alone is not enough: names are shared by all slots, so "hat" may exist
        // for the head and yet be unknown for the hand.
        for (const SkinData& s : d.skins)
            if (s.Find(slot, name) >= 0) return true;
        return false;
    }

    // Replaces the names set aside by ReadSlots with name indices. A slot without a name keeps the
    // default attachmentName of SlotData.
    void ResolveSlotAttachments() {
        for (size_t i = 0; i < d.slots.size(); ++i) {
            if (slotAttachment[i].empty()) continue;
            const int n = d.FindAttachmentName(slotAttachment[i]);
            if (n < 0 || !Known(static_cast<int>(i), n))
                throw LoadError(Item("slots", i, d.slots[i].name),
                                "attachment " + Quoted(slotAttachment[i]) + " is in no skin for this slot");
            d.slots[i].attachmentName = n;
        }
    }

    // Declares the events and their default values, which ReadEventKeys copies into keys that
    // leave them out.
    void ReadEvents(const Json& events) {
        for (const auto& [name, j] : events.items()) {
            const std::string item = "events " + Quoted(name);
            ObjectAt(j, item);
            EventData e;
            e.name = name;
            e.intValue = Integer(j, "int", 0, item);
            e.floatValue = Number(j, "float", 0, item);
            e.stringValue = Text(j, "string", "", item);
            d.events.push_back(std::move(e));
        }
    }

    // A missing curve means linear. A list of the wrong length or any other text is an error, so a
    // misspelt name does not quietly turn into linear.
    static Curve ReadCurve(const Json& key, const std::string& item) {
        const Json* c = Member(key, "curve");
        if (!c) return {};
        if (c->is_string()) {
            const std::string s = c->get<std::string>();
            if (s == "linear") return {};
            if (s == "stepped") {
                Curve st;
                st.kind = Curve::Kind::Stepped;
                return st;
            }
        } else if (c->is_array() && c->size() == 4) {
            return Curve::MakeBezier(NumberValue((*c)[0], item), NumberValue((*c)[1], item), NumberValue((*c)[2], item),
                                     NumberValue((*c)[3], item));
        }
        throw LoadError(item, "\"curve\" must be \"linear\", \"stepped\" or [x1, y1, x2, y2]");
    }

    // Reads the key times of a list and checks their order; returns the last time.
    static float KeyTime(const Json& key, float previous, size_t index, const std::string& item) {
        // Handles one key: the caller passes the time returned for the key before it, and index 0
        // has nothing to compare with. Times must rise strictly, so two neighbouring keys never
        // have a span of zero between them.
        const float t = Number(key, "time", 0, item);
        if (t < 0) throw LoadError(item, "negative key time");
        if (index > 0 && t <= previous)
            throw LoadError(item, "key time " + std::to_string(t) + " is not after the previous key's " +
                                      std::to_string(previous));
        return t;
    }

    // Common reader for all bone and slot timelines; value turns one key into its four numbers,
    // with unused ones set to 0. Times, values and curves get one entry per key and stay parallel.
    // As a side effect it raises duration to the last key's time.
    template <class F>
    Timeline ReadTimeline(TimelineKind kind, int target, const Json& keys, const std::string& item, F&& value) {
        ArrayAt(keys, item);
        if (keys.empty()) throw LoadError(item, "needs at least one key");
        Timeline tl;
        tl.kind = kind;
        tl.target = target;
        float last = 0;
        for (size_t i = 0; i < keys.size(); ++i) {
            const std::string ki = item + "[" + std::to_string(i) + "]";
            const Json& k = ObjectAt(keys[i], ki);
            last = KeyTime(k, last, i, ki);
            tl.times.push_back(last);
            tl.values.push_back(value(k, ki));
            tl.curves.push_back(ReadCurve(k, ki));
        }
        duration = std::max(duration, last);
        return tl;
    }

    // Each property of a bone or slot becomes one timeline. An unknown property is an error, so a
    // typing mistake does not silently drop its keys.
    void ReadAnimations(const Json& anims) {
        for (const auto& [name, j] : anims.items()) {
            const std::string item = "animations " + Quoted(name);
            ObjectAt(j, item);
            Animation a;
            a.name = name;
            // Shared by the readers called below, which only ever raise it, so it must start at 0
            // or a long animation would lengthen the next one.
            duration = 0;
            if (const Json* bones = Member(j, "bones")) {
                for (const auto& [boneName, props] : ObjectAt(*bones, item + " bones").items()) {
                    const std::string bi = item + " bone " + Quoted(boneName);
                    const int bone = Bone(boneName, bi);
                    for (const auto& [prop, keys] : ObjectAt(props, bi).items()) {
                        const std::string pi = bi + " " + prop;
                        if (prop == "rotate")
                            a.timelines.push_back(ReadTimeline(
                                TimelineKind::Rotate, bone, keys, pi, [](const Json& k, const std::string& ki) {
                                    return std::array<float, 4>{Number(k, "value", 0, ki), 0, 0, 0};
                                }));
                        else if (prop == "translate" || prop == "scale") {
                            const bool scale = prop == "scale";
                            a.timelines.push_back(ReadTimeline(
                                scale ? TimelineKind::Scale : TimelineKind::Translate, bone, keys, pi,
                                [scale](const Json& k, const std::string& ki) {
                                    // A missing axis takes the neutral value of its kind: 1 for
                                    // scale, 0 for translate. A scale key with only x = 2 gives 2,
                                    // 1.
                                    const float def = scale ? 1.0f : 0.0f;
                                    return std::array<float, 4>{Number(k, "x", def, ki), Number(k, "y", def, ki), 0, 0};
                                }));
                        } else throw LoadError(pi, "unknown bone timeline (rotate, translate or scale)");
                    }
                }
            }
            if (const Json* slots = Member(j, "slots")) {
                for (const auto& [slotName, props] : ObjectAt(*slots, item + " slots").items()) {
                    const std::string si = item + " slot " + Quoted(slotName);
                    const int slot = Slot(slotName, si);
                    for (const auto& [prop, keys] : ObjectAt(props, si).items()) {
                        const std::string pi = si + " " + prop;
                        if (prop == "color")
                            a.timelines.push_back(ReadTimeline(TimelineKind::Color, slot, keys, pi,
                                                               [](const Json& k, const std::string& ki) {
                                                                   const Color c = ColorMember(k, "color", ki);
                                                                   return std::array<float, 4>{c.r, c.g, c.b, c.a};
                                                               }));
                        else if (prop == "attachment") {
                            Timeline tl = ReadTimeline(TimelineKind::Attachment, slot, keys, pi,
                                                       [&](const Json& k, const std::string& ki) {
                                                           const std::string att = Text(k, "name", "", ki);
                                                           // A key with no name or an empty one stores -1 in
                                                           // place of a name index.
                                                           if (att.empty()) return std::array<float, 4>{-1, 0, 0, 0};
                                                           const int n = d.FindAttachmentName(att);
                                                           if (n < 0 || !Known(slot, n))
                                                               throw LoadError(ki, "attachment " + Quoted(att) +
                                                                                       " is in no skin for this slot");
                                                           // The index travels in a float like other timeline
                                                           // values. There are at most 10000 attachments, and
                                                           // so no more names, and a float holds whole numbers
                                                           // of that size exactly.
                                                           return std::array<float, 4>{static_cast<float>(n), 0, 0, 0};
                                                       });
                            // These values are indices, and a blend between 2 and 6 would name an
                            // unrelated attachment 4. Whatever curve the file gives is therefore
                            // overridden after it has been checked.
                            for (Curve& c : tl.curves) c.kind = Curve::Kind::Stepped;
                            a.timelines.push_back(std::move(tl));
                        } else throw LoadError(pi, "unknown slot timeline (color or attachment)");
                    }
                }
            }
            if (const Json* order = Member(j, "drawOrder"))
                ReadDrawOrder(ArrayAt(*order, item + " drawOrder"), item, a);
            if (const Json* events = Member(j, "events")) ReadEventKeys(ArrayAt(*events, item + " events"), item, a);
            a.duration = duration;
            // Here duration has seen all keys of the animation. A given length may add a pause at
            // the end but not cut keys off: with the last key at 1.5, 2 is accepted and 1 is an
            // error.
            if (Member(j, "duration")) {
                const float given = Number(j, "duration", 0, item);
                if (given < duration) throw LoadError(item, "\"duration\" is shorter than its last key");
                a.duration = given;
            }
            d.animations.push_back(std::move(a));
        }
    }

    // Reads whole slot orders over time, with the same strictly rising times as timelines. Unlike
    // a timeline, the list may be empty.
    void ReadDrawOrder(const Json& keys, const std::string& item, Animation& a) {
        float last = 0;
        for (size_t i = 0; i < keys.size(); ++i) {
            const std::string ki = item + " drawOrder[" + std::to_string(i) + "]";
            const Json& k = ObjectAt(keys[i], ki);
            last = KeyTime(k, last, i, ki);
            DrawOrderKey key;
            key.time = last;
            // A missing, null or empty order leaves key.order empty, and such a key is kept.
            if (const Json* order = Member(k, "order")) {
                ArrayAt(*order, ki);
                std::vector<bool> seen(d.slots.size(), false);
                for (const Json& s : *order) {
                    if (!s.is_string()) throw LoadError(ki, "\"order\" lists slot names");
                    const int slot = Slot(s.get<std::string>(), ki);
                    if (seen[static_cast<size_t>(slot)])
                        throw LoadError(ki, "slot " + Quoted(s.get<std::string>()) + " listed twice");
                    seen[static_cast<size_t>(slot)] = true;
                    key.order.push_back(slot);
                }
                // With repeats already refused, an equal count proves that the list is a
                // permutation of all slots. With three slots, naming only two is an error.
                if (!key.order.empty() && key.order.size() != d.slots.size())
                    throw LoadError(ki, "\"order\" must list every slot once");
            }
            a.drawOrder.push_back(std::move(key));
        }
        duration = std::max(duration, last);
    }

    // Uses its own time check because KeyTime would refuse two events at the same moment. It also
    // raises duration, so an event after the last pose key lengthens the animation.
    void ReadEventKeys(const Json& keys, const std::string& item, Animation& a) {
        float last = 0;
        for (size_t i = 0; i < keys.size(); ++i) {
            const std::string ki = item + " events[" + std::to_string(i) + "]";
            const Json& k = ObjectAt(keys[i], ki);
            // several events may share a moment, so only going back in time is an error
            const float t = Number(k, "time", 0, ki);
            if (t < 0 || (i > 0 && t < last)) throw LoadError(ki, "event keys must be in time order");
            last = t;
            EventKey e;
            e.time = t;
            const std::string name = Text(k, "name", "", ki);
            e.event = d.FindEvent(name);
            if (e.event < 0) throw LoadError(ki, "event " + Quoted(name) + " is not declared in \"events\"");
            // The declaration supplies the values a key leaves out: if it says int 3, a key
            // without "int" gets 3 and a key with 5 gets 5.
            const EventData& ed = d.events[static_cast<size_t>(e.event)];
            e.intValue = Integer(k, "int", ed.intValue, ki);
            e.floatValue = Number(k, "float", ed.floatValue, ki);
            e.stringValue = Text(k, "string", ed.stringValue, ki);
            a.events.push_back(std::move(e));
        }
        duration = std::max(duration, last);
    }

    // Comes last because both names of a mix must match animations that have already been read.
    void ReadMixes(const Json& mixes) {
        for (size_t i = 0; i < mixes.size(); ++i) {
            const std::string item = "mixes[" + std::to_string(i) + "]";
            const Json& m = ObjectAt(mixes[i], item);
            MixData mix;
            // Runs the same lookup for both ends, writing through the pointer into mix; a missing
            // name is looked up as empty text.
            for (auto [key, out] : {std::pair{"from", &mix.from}, std::pair{"to", &mix.to}}) {
                const std::string n = Text(m, key, "", item);
                *out = d.FindAnimation(n);
                if (*out < 0) throw LoadError(item, "animation " + Quoted(n) + " not found");
            }
            // Negative durations become 0, as for defaultMix.
            mix.duration = std::max(0.0f, Number(m, "duration", 0, item));
            d.mixes.push_back(mix);
        }
    }

    // The result in progress; its lists also serve as the lookup tables for later sections.
    SkeletonData d;
    // Starting attachment name of each slot, parallel to d.slots and empty where none was given.
    std::vector<std::string> slotAttachment;
    std::map<std::string, int, std::less<>> attachmentNameIndex;
    std::map<std::string, int, std::less<>> regionIndex;
    // Latest key time met so far in the animation being read.
    float duration = 0;
};

} // namespace

// Reports failure only through the result: data stays null and error holds the text. Nothing is
// logged here, so a caller can present the message itself.
SkeletonJson::Result SkeletonJson::Parse(const nlohmann::json& json, std::string_view file) {
    Result r;
    try {
        Reader reader(file);
        r.data = std::make_shared<const SkeletonData>(reader.Read(json));
    } catch (const LoadError& e) {
        // This handler has to stand before the general one, since LoadError derives from
        // std::exception and would otherwise get the "malformed data" prefix.
        r.error = e.what();
    } catch (const std::exception& e) { // a JSON type surprise the checks above missed
        r.error = std::string("malformed data: ") + e.what();
    }
    return r;
}

// Returns null on failure, after logging one line that names the file and the item at fault.
std::shared_ptr<const SkeletonData> SkeletonJson::Load(const nlohmann::json& json, std::string_view file) {
    Result r = Parse(json, file);
    if (!r.data) Log::Error("{}: {}; skeleton not loaded", file, r.error);
    return r.data;
}

// Here file is only a label for messages and for the data's name; nothing is opened. Broken JSON
// syntax shows up as a discarded value and is reported apart from errors in the skeleton itself.
std::shared_ptr<const SkeletonData> SkeletonJson::LoadText(std::string_view text, std::string_view file) {
    const nlohmann::json j = ParseJson(text);
    if (j.is_discarded()) {
        Log::Error("{}: not valid JSON; skeleton not loaded", file);
        return nullptr;
    }
    return Load(j, file);
}

// Lets Assets build SkeletonData from a path. The lambda captures nothing and works on the Assets
// passed to it, so it does not depend on the lifetime of the reference given here.
void SkeletonJson::RegisterLoader(Assets& assets) {
    assets.RegisterLoader<SkeletonData>([](Assets& a, std::string_view path) -> std::shared_ptr<const SkeletonData> {
        // A null pointer is handled first, because Load takes a reference. Both kinds of failure
        // end in a null result with one line logged here.
        const nlohmann::json* j = a.Json(path);
        if (!j) {
            Log::Error("{}: skeleton data not found", path);
            return nullptr;
        }
        return Load(*j, path);
    });
}

} // namespace figura::engine
