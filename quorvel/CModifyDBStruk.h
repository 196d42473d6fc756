// Converts one table to the structure the library wants: a new table is built
// in the temporary folder, the records are copied by field name, the old files
// stay beside the table as ".OLD" backups and the new files take their place.
#pragma once

#include "dbase/data/FieldView.h"
#include "dbase/data/Table.h"

#include <functional>
#include <memory>
#include <string>

// The file of path.ext as it lies on disk (any letter case), or the upper-case name.
std::string TableFileName(const std::string& path, const char* ext);
// Copies the file beside itself under its name with ".OLD" appended; a backup
// that is already there is kept. False when the copy failed.
bool KeepBackup(const std::string& file);
// Moves the file beside itself to the first free name of file.REST,
// file.REST2 ... file.REST9 (apart from the conversion's ".OLD" backups); the
// new name, or empty when it could not be moved.
std::string SetAside(const std::string& file);

// What the user sees while a table is converted, by this program or by another
// one that this start waits for. Made when the conversion's check begins and
// destroyed when it ends; the library installs the window version.
class ConversionDisplay {
public:
    virtual ~ConversionDisplay() = default;
    // Called between tries while another program holds the table's directory;
    // false gives up waiting (the user cancelled).
    virtual bool Waiting() = 0;
    // This program has copied done of total records.
    virtual void Copied(long done, long total) = 0;
};

class CModifyDBStruk {
public:
    explicit CModifyDBStruk(vx::EngineContext* ctx) : ctx_(ctx) {}
    ~CModifyDBStruk();
    CModifyDBStruk(const CModifyDBStruk&) = delete;
    CModifyDBStruk& operator=(const CModifyDBStruk&) = delete;

    enum Result { Failed = -1, Unchanged = 0, Converted = 1 };
    // path without extension; the lists end with an entry without a name.
    int Run(const std::string& path, const vx::FieldInfo* fields, const vx::TagInfo* tags);
    // Another program holds the files: the application has been asked to end.
    bool Refused() const { return refused_; }

    // Asks the application to end once its event loop runs; the library
    // installs the window version.
    static std::function<void()>& QuitHook();
    // Makes the display for the table at path; without one a start waits
    // through the engine's pump, up to kWaitTries.
    static std::function<std::unique_ptr<ConversionDisplay>(const std::string& path)>& DisplayHook();
    // Tries for the directory before a start gives up on another program's
    // conversion: a tenth of a second each, so ten minutes, far more than
    // the largest table takes.
    static constexpr int kWaitTries = 6000;

private:
    // The work of Run while the table's directory is held.
    int Convert();
    // Every wanted field exists with the same type, length and decimals.
    bool SameStructure();
    vx::Field* OldField(const char* name);
    bool CreateNewTable();
    bool TakeOverFiles();
    bool TestExclusive(const std::string& dbf);
    int CopyRecords();
    void CloseTables();
    bool BackUp();
    bool Replace();
    void Report(const std::string& text);
    // Between tries for the directory; false gives up.
    bool WaitMore();

    vx::EngineContext* ctx_;
    bool refused_ = false;
    std::string message_;
    std::string path_;
    std::string tempPath_;
    vx::TableHandle* old_ = nullptr;
    vx::TableHandle* new_ = nullptr;
    const vx::FieldInfo* fields_ = nullptr;
    const vx::TagInfo* tags_ = nullptr;
    std::unique_ptr<vx::FieldInfoList> oldInfo_;
    std::unique_ptr<ConversionDisplay> display_;
    int waits_ = 0;
};
