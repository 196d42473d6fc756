// The index tests' fixture: a scratch ADRESSE table with two tags; and a check
// of every tag against the records.
#pragma once

#include "testsupport/dbase/EngineTestSupport.h"
#include "dbase/data/Field.h"
#include "dbase/data/Table.h"
#include "dbase/index/TableTag.h"
#include "dbase/index/IndexFile.h"
#include "dbase/index/TagFile.h"

#include <algorithm>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace vx::test {

// Every entry of every tag, walked in the tag itself, against the records.
inline void CheckTags(TableHandle* t) {
    // For each tag, the entries walked in tag order must equal the key and record-number pairs
    // computed from the records, filtered, sorted and, for unique tags, thinned out.
    for (TagHandle* th = tableTagNext(t, nullptr); th; th = tableTagNext(t, th)) {
        TagFile* tag = th->tagFile;
        std::vector<std::pair<std::string, long>> walked;
        ASSERT_EQ(TagTop(tag), 0) << tag->name;
        // The guard stops the walk after 100000 entries, so a tag that never reaches EOF ends the
        // check instead of hanging it.
        for (int guard = 0; !TagIsEof(tag) && guard < 100000; ++guard) {
            // The key is taken as exactly keyLen bytes, so padding and zero bytes count in the
            // comparison.
            walked.emplace_back(std::string(reinterpret_cast<const char*>(TagKeyData(tag)), size_t(tag->keyLen)),
                                TagRecNo(tag));
            if (TagSkip(tag, 1) != 1) break;
        }
        std::vector<std::pair<std::string, long>> wanted;
        std::string key;
        for (long r = 1; r <= tableRecCount(t); ++r) {
            ASSERT_EQ(tableGo(t, r), 0);
            // Only a filter result of 1 includes a record; every other result leaves it out of
            // wanted.
            if (TagFilterTrue(tag, t) != 1) continue;
            ASSERT_EQ(TagExprKey(tag, t, key), tag->keyLen);
            wanted.emplace_back(key, r);
        }
        // wanted was filled in ascending record order, and stable_sort keeps that order among
        // equal keys, so records 2 and 5 with one key must appear as (key,2) then (key,5).
        std::stable_sort(wanted.begin(), wanted.end(), [&](const auto& a, const auto& b) {
            return tag->Compare(a.first.data(), b.first.data(), size_t(tag->keyLen)) < 0;
        });
        if (tag->unique) {
            auto same = [&](const auto& a, const auto& b) {
                return tag->Compare(a.first.data(), b.first.data(), size_t(tag->keyLen)) == 0;
            };
            // For a unique tag only the first entry of each run of equal keys stays, so of (key,2)
            // and (key,5) only (key,2) is expected.
            wanted.erase(std::unique(wanted.begin(), wanted.end(), same), wanted.end());
        }
        ASSERT_EQ(walked, wanted) << tag->name;
    }
}


class IndexTest : public EngineTest {
protected:
    TableHandle* CreateAdresse() {
        const FieldInfo fields[] = {{"MATCH", 'C', 10, 0, 0},      {"NAME1", 'C', 50, 0, 0},
                                    {"NAME2", 'C', 50, 0, 0},      {"NAME1_SOUN", 'C', 4, 0, 0},
                                    {"STRASSE", 'C', 50, 0, 0},    {}};
        // PRIMARY is keyed on MATCH and SOUND on NAME1_SOUN, with no filter expression.
        const TagInfo tags[] = {{"PRIMARY", "MATCH", nullptr, 0, 0}, {"SOUND", "NAME1_SOUN", nullptr, 0, 0}, {}};
        return tableCreate(&ctx, Path("ADRESSE"), fields, tags);
    }
    // With the default sound of "S" every appended record has the same SOUND key, so that tag
    // holds duplicates unless a test passes other sounds.
    void Append(TableHandle* t, const char* match, const char* sound = "S") {
        ASSERT_EQ(tableAppendStart(t, false), 0);
        ASSERT_EQ(tableBlank(t), 0);
        ASSERT_EQ(fieldAssign(tableField(t, "MATCH"), match), 0);
        ASSERT_EQ(fieldAssign(tableField(t, "NAME1_SOUN"), sound), 0);
        ASSERT_EQ(tableAppend(t), 0);
    }
    TagFile* Tag(TableHandle* t, const char* name) {
        TagHandle* th = tableTag(t, name);
        // Null when the table has no tag of that name.
        return th ? th->tagFile : nullptr;
    }
    // ADRESSE with these match codes, opened by this context (a) and by other (b).
    void OpenByTwoUsers(std::initializer_list<const char*> matches, EngineContext& other, TableHandle** a,
                        TableHandle** b) {
        TableHandle* t = CreateAdresse();
        ASSERT_NE(t, nullptr);
        for (const char* m : matches) Append(t, m);
        // The creating handle is closed first, so a and b are both fresh opens of the filled
        // table.
        ASSERT_EQ(tableClose(t), 0);
        // The second context must be initialised before it can open the table.
        ASSERT_EQ(engineInit(&other), 0);
        *a = tableOpen(&ctx, Path("ADRESSE"));
        *b = tableOpen(&other, Path("ADRESSE"));
        // A failed ASSERT here returns only from this helper, so the caller has to check for a
        // fatal failure before using *a or *b.
        ASSERT_TRUE(*a && *b);
    }
};

} // namespace vx::test
