#include "dbase/util/EngineText.h"

#include "platform/Files.h"
#include "platform/StringTable.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace vx {

namespace {

// The table lives in static storage of a fixed size: nothing on the heap and
// nothing to destroy. A text handed out stays valid while the program or the
// library ends (an error may be raised then), and unloading the library
// leaves nothing behind. The engine's file holds about 160 texts in 7 KB.
constexpr size_t kMaxTexts = 1024;
constexpr size_t kTextBytes = 64 * 1024;

struct Texts {
    size_t count = 0;
    unsigned ids[kMaxTexts];  // ascending
    const char* texts[kMaxTexts];
    char bytes[kTextBytes];
    // The file's path when it could not be read or lacks a text of the box.
    char problem[4096];
};

std::string UsualFile() { return JoinPath(JoinPath(ResourceDir(), "dbase"), "strings.txt"); }

Texts& Load(Texts& into, const std::string& path) {
    StringTable file;
    bool sound = file.LoadFile(path);
    // Without these the engine's box would say nothing of what went wrong.
    for (unsigned id = IDS_FEHLERNUMMER_UNBEKANNT; id <= IDS_BOX_FUNKTION_NR; ++id) sound = sound && file.Has(id);
    into.count = 0;
    std::snprintf(into.problem, sizeof into.problem, "%s", sound ? "" : path.c_str());
    size_t used = 0;
    file.ForEach([&](unsigned id, const std::string& text) {
        if (into.count == kMaxTexts || used + text.size() + 1 > kTextBytes) return;
        std::memcpy(into.bytes + used, text.c_str(), text.size() + 1);
        into.ids[into.count] = id;
        into.texts[into.count++] = into.bytes + used;
        used += text.size() + 1;
    });
    return into;
}

Texts& Storage() {
    static Texts storage;
    static Texts& table = Load(storage, UsualFile());
    return table;
}

} // namespace

const char* EngineText(unsigned id) {
    const Texts& table = Storage();
    const unsigned* end = table.ids + table.count;
    const unsigned* at = std::lower_bound(table.ids, end, id);
    return at != end && *at == id ? table.texts[at - table.ids] : "";
}

const char* EngineTextFileProblem() { return Storage().problem; }

void ReloadEngineTexts(const std::string& path) { Load(Storage(), path.empty() ? UsualFile() : path); }

} // namespace vx
