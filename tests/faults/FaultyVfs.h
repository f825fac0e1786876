// Read faults for SQLite databases: a VFS that wraps the default one.
#pragma once

namespace zqfaults {

/// An SQLite VFS that passes everything to the VFS that was the default
/// before it, except that reads of a main database file can be made to
/// fail: with SQLITE_IOERR_READ (the card returned an error), as a short
/// read (SQLITE_IOERR_SHORT_READ, the rest zero-filled, as a file cut off
/// would read), or with the right status but garbage in the second half of
/// the buffer (a card that returns wrong data). Install makes it the
/// default, so every connection opened afterwards goes through it, the
/// MBTiles source's included. Not thread-safe: arm it between reads.
class FaultyVfs {
public:
    enum Fault { IoError, ShortRead, Garbage };

    /// Registers the VFS as the default; harmless when already installed.
    static void Install();
    /// The n-th main-database read from now (1: the next) gets `fault`;
    /// with `persistent` every later read too.
    static void FailRead(unsigned long n, Fault fault, bool persistent = false);
    static void Disarm();
    /// Main-database reads since FailRead (or since Install).
    static unsigned long Reads();
    /// True when the armed read was reached.
    static bool Hit();
};

}  // namespace zqfaults
