#include "FaultyVfs.h"

#include <sqlite3.h>

#include <cstring>

namespace zqfaults {

namespace {

// Null until Install has run, which also makes it the mark of being installed.
sqlite3_vfs* g_real = nullptr;
sqlite3_vfs g_vfs;
unsigned long g_reads = 0;
// 0 means nothing is armed, since counted reads are numbered from 1.
unsigned long g_failAt = 0;
FaultyVfs::Fault g_fault = FaultyVfs::IoError;
bool g_persistent = false;
bool g_hit = false;

/// Our file: the wrapped VFS's file follows it in the same block.
struct File {
    // Must stay the first member: SQLite passes back a sqlite3_file pointer, and Of casts it to
    // File.
    sqlite3_file base;
    bool mainDb;
    // The first byte after this header; the room for it comes from szOsFile, set in Install.
    sqlite3_file* Real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

File* Of(sqlite3_file* f) { return reinterpret_cast<File*>(f); }

// Closes only the wrapped file; the block holding both belongs to SQLite, so nothing is freed
// here.
int Close(sqlite3_file* f) { return Of(f)->Real()->pMethods->xClose(Of(f)->Real()); }

int Read(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset) {
    File* file = Of(f);
    // The real read runs first, so that short and garbage results keep a genuine first half.
    const int rc = file->Real()->pMethods->xRead(file->Real(), buffer, amount, offset);
    // Journals and temporary files are neither counted nor spoiled, so they do not shift the
    // number of the armed read.
    if (!file->mainDb) return rc;
    const unsigned long n = ++g_reads;
    // With g_failAt at 3, reads 1 and 2 pass and read 3 is spoiled; read 4 and later are spoiled
    // only when persistent.
    if (g_failAt == 0 || !(n == g_failAt || (g_persistent && n > g_failAt))) return rc;
    g_hit = true;
    unsigned char* bytes = static_cast<unsigned char*>(buffer);
    switch (g_fault) {
        case FaultyVfs::IoError: return SQLITE_IOERR_READ;
        case FaultyVfs::ShortRead:
            // SQLite expects the unread part of a short read to be zeroed. For 4096 bytes, 2048 to
            // 4095 are cleared.
            std::memset(bytes + amount / 2, 0, static_cast<size_t>(amount - amount / 2));
            return SQLITE_IOERR_SHORT_READ;
        case FaultyVfs::Garbage: {
            // Mixing in n gives a reread of the same offset different noise, while an identical
            // sequence of reads repeats exactly.
            unsigned seed = static_cast<unsigned>(offset) * 2654435761u + n;
            for (int i = amount / 2; i < amount; ++i) {
                seed = seed * 1664525u + 1013904223u;
                bytes[i] = static_cast<unsigned char>(seed >> 24);
            }
            // The wrapped status is returned as it came, so SQLite gets no sign that the bytes
            // changed.
            return rc;
        }
    }
    return rc;
}

int Write(sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
    return Of(f)->Real()->pMethods->xWrite(Of(f)->Real(), b, n, o);
}
int Truncate(sqlite3_file* f, sqlite3_int64 size) { return Of(f)->Real()->pMethods->xTruncate(Of(f)->Real(), size); }
int Sync(sqlite3_file* f, int flags) { return Of(f)->Real()->pMethods->xSync(Of(f)->Real(), flags); }
int FileSize(sqlite3_file* f, sqlite3_int64* size) { return Of(f)->Real()->pMethods->xFileSize(Of(f)->Real(), size); }
int Lock(sqlite3_file* f, int level) { return Of(f)->Real()->pMethods->xLock(Of(f)->Real(), level); }
int Unlock(sqlite3_file* f, int level) { return Of(f)->Real()->pMethods->xUnlock(Of(f)->Real(), level); }
int CheckReservedLock(sqlite3_file* f, int* out) {
    return Of(f)->Real()->pMethods->xCheckReservedLock(Of(f)->Real(), out);
}
int FileControl(sqlite3_file* f, int op, void* arg) {
    return Of(f)->Real()->pMethods->xFileControl(Of(f)->Real(), op, arg);
}
int SectorSize(sqlite3_file* f) { return Of(f)->Real()->pMethods->xSectorSize(Of(f)->Real()); }
int DeviceCharacteristics(sqlite3_file* f) { return Of(f)->Real()->pMethods->xDeviceCharacteristics(Of(f)->Real()); }

// Version 1 methods: no shared memory (no WAL) and no memory mapping, so
// every page comes through Read.
const sqlite3_io_methods kMethods = {1,
                                     Close,
                                     Read,
                                     Write,
                                     Truncate,
                                     Sync,
                                     FileSize,
                                     Lock,
                                     Unlock,
                                     CheckReservedLock,
                                     FileControl,
                                     SectorSize,
                                     DeviceCharacteristics,
                                     nullptr,
                                     nullptr,
                                     nullptr,
                                     nullptr,
                                     nullptr,
                                     nullptr};

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
    File* file = Of(f);
    // SQLite calls xClose even after a failed open if pMethods is set, so it starts out null.
    file->base.pMethods = nullptr;
    file->mainDb = (flags & SQLITE_OPEN_MAIN_DB) != 0;
    const int rc = g_real->xOpen(g_real, name, file->Real(), flags, outFlags);
    // Follows the wrapped file's pMethods and not rc: if a failed open still set them, SQLite must
    // call Close so that the wrapped file gets closed.
    if (file->Real()->pMethods) file->base.pMethods = &kMethods;
    return rc;
}

int Delete(sqlite3_vfs*, const char* name, int syncDir) { return g_real->xDelete(g_real, name, syncDir); }
int Access(sqlite3_vfs*, const char* name, int flags, int* out) { return g_real->xAccess(g_real, name, flags, out); }
int FullPathname(sqlite3_vfs*, const char* name, int n, char* out) {
    return g_real->xFullPathname(g_real, name, n, out);
}
void* DlOpen(sqlite3_vfs*, const char* name) { return g_real->xDlOpen(g_real, name); }
void DlError(sqlite3_vfs*, int n, char* out) { g_real->xDlError(g_real, n, out); }
void (*DlSym(sqlite3_vfs*, void* h, const char* sym))(void) { return g_real->xDlSym(g_real, h, sym); }
void DlClose(sqlite3_vfs*, void* h) { g_real->xDlClose(g_real, h); }
int Randomness(sqlite3_vfs*, int n, char* out) { return g_real->xRandomness(g_real, n, out); }
int Sleep(sqlite3_vfs*, int us) { return g_real->xSleep(g_real, us); }
int CurrentTime(sqlite3_vfs*, double* t) { return g_real->xCurrentTime(g_real, t); }
int GetLastError(sqlite3_vfs*, int n, char* out) { return g_real->xGetLastError(g_real, n, out); }
int CurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* t) { return g_real->xCurrentTimeInt64(g_real, t); }

}  // namespace

void FaultyVfs::Install() {
    // A second run would find this VFS as the default and make it wrap itself, so that calls would
    // recurse without end.
    if (g_real) return;
    g_real = sqlite3_vfs_find(nullptr);
    std::memset(&g_vfs, 0, sizeof g_vfs);
    // Version 2 is what lets SQLite use xCurrentTimeInt64; the wrapped VFS must provide that
    // method too.
    g_vfs.iVersion = 2;
    // SQLite allocates this many bytes for each open file: the header plus what the wrapped VFS
    // asks for.
    g_vfs.szOsFile = static_cast<int>(sizeof(File)) + g_real->szOsFile;
    g_vfs.mxPathname = g_real->mxPathname;
    g_vfs.zName = "zqfaults";
    g_vfs.xOpen = Open;
    g_vfs.xDelete = Delete;
    g_vfs.xAccess = Access;
    g_vfs.xFullPathname = FullPathname;
    g_vfs.xDlOpen = DlOpen;
    g_vfs.xDlError = DlError;
    g_vfs.xDlSym = DlSym;
    g_vfs.xDlClose = DlClose;
    g_vfs.xRandomness = Randomness;
    g_vfs.xSleep = Sleep;
    g_vfs.xCurrentTime = CurrentTime;
    g_vfs.xGetLastError = GetLastError;
    g_vfs.xCurrentTimeInt64 = CurrentTimeInt64;
    // The 1 makes it the default. SQLite keeps the pointer, which is why g_vfs is a static object.
    sqlite3_vfs_register(&g_vfs, 1);
}

// An n of 0 arms nothing but still restarts the count, which serves to measure how many reads an
// operation makes.
void FaultyVfs::FailRead(unsigned long n, Fault fault, bool persistent) {
    g_reads = 0;
    g_hit = false;
    g_fault = fault;
    g_persistent = persistent;
    g_failAt = n;
}

// Leaves the count and the hit mark alone, so Reads and Hit can still be asked afterwards; reads
// go on being counted.
void FaultyVfs::Disarm() { g_failAt = 0; }

unsigned long FaultyVfs::Reads() { return g_reads; }

bool FaultyVfs::Hit() { return g_hit; }

}  // namespace zqfaults
