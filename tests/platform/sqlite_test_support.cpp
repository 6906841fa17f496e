/*
 * Provides the surroundings the save-file tests need: a disk that acts full, throwaway folders, a
 * run without write access and a second SQLite connection. The full disk is state of the whole
 * process: once registered as SQLite's default VFS, later opens that name no VFS pass through
 * FullDiskOpen, which wraps the real file and either forwards each call to it or refuses. It must
 * be built while the real VFS is still the default, so it is built once, before its first
 * registration. Folders and connections that cannot be set up throw, which fails the test that
 * asked for them.
 */
#include "tests/platform/sqlite_test_support.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include <cstdlib>

#include <sys/wait.h>
#include <unistd.h>

namespace mt::testing {
namespace {

// The full disk is a VFS of its own that hands every call to the default one, except writes
// and the growing of shared memory.
sqlite3_vfs* diskVfs = nullptr;
// SQLite links a registered VFS into its list by address, and open files point to their methods
// table, so both live as long as the program.
sqlite3_vfs fullDiskVfs;
sqlite3_io_methods fullDiskMethods;

// SQLite allocates the memory and knows it as a sqlite3_file, so `base` must stay the first member
// for the casts to hold.
struct FullDiskFile {
    sqlite3_file base;
    sqlite3_file* disk;  // the default VFS's file, in the bytes after this one
};

sqlite3_file* DiskFile(sqlite3_file* file) {
    return reinterpret_cast<FullDiskFile*>(file)->disk;
}

int FullDiskWrite(sqlite3_file*, const void*, int, sqlite3_int64) {
    return SQLITE_FULL;
}

int FullDiskShmMap(sqlite3_file* file, int region, int regionBytes, int canGrow, void volatile** memory) {
    sqlite3_file* disk = DiskFile(file);
    // Passes 0 for growing whatever SQLite asked for. A region that does not exist yet then comes
    // back as SQLITE_OK with a null pointer instead of extending the file.
    const int code = disk->pMethods->xShmMap(disk, region, regionBytes, 0, memory);
    // An error from the disk, a mapped region, or a missing region SQLite did not ask to create is
    // passed on as it is. What remains is a request to grow.
    if (code != SQLITE_OK || *memory != nullptr || !canGrow) return code;
    return SQLITE_IOERR_SHMSIZE;
}

int FullDiskOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    auto* shim = reinterpret_cast<FullDiskFile*>(file);
    // The bytes right behind the wrapper; szOsFile in BuildFullDisk reserves them.
    shim->disk = reinterpret_cast<sqlite3_file*>(shim + 1);
    // The default open gets its own VFS, not the wrapper it was called through.
    const int code = diskVfs->xOpen(diskVfs, name, shim->disk, flags, outFlags);
    // SQLite closes a file whose open failed only when its methods are set.
    file->pMethods = shim->disk->pMethods == nullptr ? nullptr : &fullDiskMethods;
    return code;
}

void BuildFullDisk() {
    diskVfs = sqlite3_vfs_find(nullptr);
    if (diskVfs == nullptr) throw std::runtime_error("SQLite has no default VFS");
    // Starts as a full copy, so deleting files, access checks, time and the rest remain the
    // default's functions.
    fullDiskVfs = *diskVfs;
    fullDiskVfs.zName = "mt-full-disk";
    // Room for both structs in one block; with less, the real file would write past the end.
    fullDiskVfs.szOsFile = static_cast<int>(sizeof(FullDiskFile)) + diskVfs->szOsFile;
    fullDiskVfs.xOpen = FullDiskOpen;
    sqlite3_io_methods& m = fullDiskMethods;
    // Version 2 brings the shared memory methods and version 3 the memory-mapped reads. With
    // version 1 SQLite would not use xShmMap, and the write-ahead-log case could not be played.
    m.iVersion = 3;
    // These lambdas capture nothing, so they turn into plain C function pointers. Each must pass
    // the inner file, since the default methods expect their own struct.
    m.xClose = [](sqlite3_file* f) { return DiskFile(f)->pMethods->xClose(DiskFile(f)); };
    m.xRead = [](sqlite3_file* f, void* out, int n, sqlite3_int64 at) {
        return DiskFile(f)->pMethods->xRead(DiskFile(f), out, n, at);
    };
    m.xWrite = FullDiskWrite;
    m.xTruncate = [](sqlite3_file* f, sqlite3_int64 size) {
        return DiskFile(f)->pMethods->xTruncate(DiskFile(f), size);
    };
    m.xSync = [](sqlite3_file* f, int flags) { return DiskFile(f)->pMethods->xSync(DiskFile(f), flags); };
    m.xFileSize = [](sqlite3_file* f, sqlite3_int64* size) {
        return DiskFile(f)->pMethods->xFileSize(DiskFile(f), size);
    };
    m.xLock = [](sqlite3_file* f, int level) { return DiskFile(f)->pMethods->xLock(DiskFile(f), level); };
    m.xUnlock = [](sqlite3_file* f, int level) {
        return DiskFile(f)->pMethods->xUnlock(DiskFile(f), level);
    };
    m.xCheckReservedLock = [](sqlite3_file* f, int* out) {
        return DiskFile(f)->pMethods->xCheckReservedLock(DiskFile(f), out);
    };
    m.xFileControl = [](sqlite3_file* f, int op, void* arg) {
        return DiskFile(f)->pMethods->xFileControl(DiskFile(f), op, arg);
    };
    m.xSectorSize = [](sqlite3_file* f) { return DiskFile(f)->pMethods->xSectorSize(DiskFile(f)); };
    m.xDeviceCharacteristics = [](sqlite3_file* f) {
        return DiskFile(f)->pMethods->xDeviceCharacteristics(DiskFile(f));
    };
    m.xShmMap = FullDiskShmMap;
    m.xShmLock = [](sqlite3_file* f, int offset, int n, int flags) {
        return DiskFile(f)->pMethods->xShmLock(DiskFile(f), offset, n, flags);
    };
    m.xShmBarrier = [](sqlite3_file* f) { DiskFile(f)->pMethods->xShmBarrier(DiskFile(f)); };
    m.xShmUnmap = [](sqlite3_file* f, int deleteFlag) {
        return DiskFile(f)->pMethods->xShmUnmap(DiskFile(f), deleteFlag);
    };
    m.xFetch = [](sqlite3_file* f, sqlite3_int64 at, int n, void** out) {
        return DiskFile(f)->pMethods->xFetch(DiskFile(f), at, n, out);
    };
    m.xUnfetch = [](sqlite3_file* f, sqlite3_int64 at, void* page) {
        return DiskFile(f)->pMethods->xUnfetch(DiskFile(f), at, page);
    };
}

}  // namespace

FullDisk::FullDisk() {
    if (diskVfs == nullptr) BuildFullDisk();
    // The 1 makes it the default, so code that names no VFS gets the full disk.
    sqlite3_vfs_register(&fullDiskVfs, 1);
}

FullDisk::~FullDisk() {
    sqlite3_vfs_unregister(&fullDiskVfs);
    // Registering a known VFS again is allowed and makes it the default once more.
    sqlite3_vfs_register(diskVfs, 1);
}

TempDir::TempDir() {
    // mkdtemp replaces the six X in place, so the string must be writable and end in them.
    std::string pattern = (std::filesystem::temp_directory_path() / "mt_platform_XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    // A test may have left the folder at 0555, where its entries could not be deleted. Errors go
    // into `ignored`, as a destructor must not throw.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
}

bool RunWithoutWriteAccess(const std::function<int()>& check, int& result) {
    if (geteuid() != 0) {
        result = check();
        return true;
    }
    const pid_t child = fork();
    if (child == 0) {
        constexpr uid_t kNobody = 65534;
        // The group goes first: after setuid the process would no longer be allowed to change it.
        // 77 is kept for this failure, so `check` must not return it.
        if (setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(77);
        // _exit leaves without running destructors; otherwise the child would remove the temporary
        // folder the parent still uses.
        _exit(check());
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        // A fork that failed or a child that crashed counts as run with result -1, so the test
        // fails instead of being skipped.
        result = -1;
        return true;
    }
    if (WEXITSTATUS(status) == 77) return false;
    result = WEXITSTATUS(status);
    return true;
}

bool FileExists(const std::string& path) {
    return std::filesystem::exists(path);
}

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    // Binary mode keeps line ends as given, and the stream closes on return, so the bytes are in
    // the file before a store opens it.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

RawDb::RawDb(const std::string& path) {
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        // A failed open can still hand back a handle, and the destructor does not run when a
        // constructor throws, so it is closed here.
        sqlite3_close_v2(db_);
        db_ = nullptr;
        throw std::runtime_error("cannot open " + path);
    }
}

RawDb::~RawDb() {
    sqlite3_close_v2(db_);
}

int RawDb::Exec(const std::string& sql) {
    // Runs several statements separated by semicolons and stops at the first that fails.
    return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr);
}

std::vector<std::string> RawDb::Column(const std::string& sql) {
    std::vector<std::string> out;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        throw std::runtime_error(std::string("bad query: ") + sqlite3_errmsg(db_));
    }
    while (sqlite3_step(statement) == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(statement, 0);
        // Copied at once, as the next step invalidates SQLite's text. Numbers arrive converted, so
        // 99 reads as "99".
        out.emplace_back(text == nullptr ? "NULL" : reinterpret_cast<const char*>(text));
    }
    sqlite3_finalize(statement);
    return out;
}

}  // namespace mt::testing
