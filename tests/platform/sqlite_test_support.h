#pragma once
// Temporary folders, file bytes and a plain SQLite connection for the save-file tests.
#include <sqlite3.h>

#include <functional>
#include <string>
#include <vector>

namespace mt::testing {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

bool FileExists(const std::string& path);
// The file's bytes; empty when it cannot be read.
std::string ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::string& bytes);

// Runs `check` as a user who really cannot write a 0444 file and puts its exit code in
// `result`. Root ignores file modes, so when the tests run as root the check runs in a child
// process that has given up root. Returns false when that is not allowed (the caller skips the
// test: as root the file simply is not read-only).
bool RunWithoutWriteAccess(const std::function<int()>& check, int& result);

// While one lives, the disk SQLite writes to by default is full: every write to a file answers
// SQLITE_FULL and a write-ahead log's shared memory cannot grow (SQLITE_IOERR_SHMSIZE, what
// SQLite reports when Linux cannot extend the -shm file); reads, locks and truncation go
// through. One at a time. A connection opened meanwhile keeps the full disk after it is gone,
// so open and close the connections under test inside its life.
class FullDisk {
public:
    FullDisk();
    ~FullDisk();
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;
};

// A connection of our own to a save file, next to the store under test.
class RawDb {
public:
    explicit RawDb(const std::string& path);
    ~RawDb();
    RawDb(const RawDb&) = delete;
    RawDb& operator=(const RawDb&) = delete;
    // Runs SQL; returns SQLite's result code.
    int Exec(const std::string& sql);
    // The first column of every row, as text ("NULL" for null).
    std::vector<std::string> Column(const std::string& sql);
    sqlite3* Handle() const { return db_; }

private:
    sqlite3* db_ = nullptr;
};

}  // namespace mt::testing
