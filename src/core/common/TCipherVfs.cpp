#include "TCipherVfs.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <vector>

using TCipherPage::kHeaderSize;

namespace {

thread_local QString tLastFailure;

enum class Kind { Plain, Main, Journal, Wal };

// A journal record is a 4-byte page number followed by the page; a log frame
// is a 24-byte header (page number first) followed by the page.
constexpr sqlite3_int64 kWalHeaderSize = 32;
constexpr sqlite3_int64 kFrameHeaderSize = 24;

// Our part of an open file; SQLite allocates szOsFile bytes and the system
// VFS's own file follows ours.
struct CipherFile {
  sqlite3_file io;  // must be first: SQLite sees this
  sqlite3_file* base = nullptr;
  Kind kind = Kind::Plain;
  TCipherVfs::KeyPtr key;
  std::uint32_t pageSize = 0;     // 0 until known
  bool headerPresent = false;     // main file: the clear header is on disk
  std::string path;
  // The last 4-byte value read or written (journal) or the last frame header
  // written (log): where the page number of the next page comes from.
  sqlite3_int64 numberAt = -1;
  std::uint32_t number = 0;
  std::vector<unsigned char> scratch;

  unsigned char* buffer() {
    if (scratch.size() < pageSize) scratch.resize(pageSize);
    return scratch.data();
  }
  int baseRead(void* data, int amount, sqlite3_int64 offset) {
    return base->pMethods->xRead(base, data, amount, offset);
  }
  int baseWrite(const void* data, int amount, sqlite3_int64 offset) {
    return base->pMethods->xWrite(base, data, amount, offset);
  }
  sqlite3_int64 baseSize() {
    sqlite3_int64 size = 0;
    return base->pMethods->xFileSize(base, &size) == SQLITE_OK ? size : -1;
  }
};

CipherFile* self(sqlite3_file* file) { return reinterpret_cast<CipherFile*>(file); }

int reportDamage(const CipherFile* f, std::uint32_t pageNumber) {
  tLastFailure = QStringLiteral("page %1 of %2 failed its integrity check").arg(pageNumber).arg(QString::fromStdString(f->path));
  sqlite3_log(SQLITE_IOERR_DATA, "sealed page %u of %s failed its check", pageNumber, f->path.c_str());
  return SQLITE_IOERR_DATA;
}

// --- The database file -----------------------------------------------------

int mainRead(CipherFile* f, unsigned char* out, int amount, sqlite3_int64 offset) {
  if (!f->headerPresent) return f->baseRead(out, amount, offset);  // a new, empty file
  const sqlite3_int64 size = f->pageSize;
  int result = SQLITE_OK;
  for (sqlite3_int64 pos = offset; pos < offset + amount;) {
    const sqlite3_int64 index = pos / size;
    const sqlite3_int64 within = pos - index * size;
    const sqlite3_int64 count = std::min(size - within, offset + amount - pos);
    unsigned char* target = out + (pos - offset);
    const bool whole = within == 0 && count == size;
    unsigned char* page = whole ? target : f->buffer();
    const int rc = f->baseRead(page, static_cast<int>(size), kHeaderSize + index * size);
    const auto pageNumber = static_cast<std::uint32_t>(index + 1);
    if (rc == SQLITE_IOERR_SHORT_READ) {
      // Past the end is a page not written yet; a page cut short is damage.
      const sqlite3_int64 fileSize = f->baseSize() - kHeaderSize;
      if (index * size < fileSize) return reportDamage(f, pageNumber);
      std::memset(target, 0, static_cast<size_t>(count));
      result = SQLITE_IOERR_SHORT_READ;
    } else if (rc != SQLITE_OK) {
      return rc;
    } else if (!TCipherPage::open(page, f->pageSize, pageNumber, f->key->bytes())) {
      return reportDamage(f, pageNumber);
    } else if (!whole) {
      std::memcpy(target, page + within, static_cast<size_t>(count));
    }
    pos += count;
  }
  return result;
}

int mainWrite(CipherFile* f, const unsigned char* data, int amount, sqlite3_int64 offset) {
  if (!f->headerPresent) {
    // The first page written fixes the page size the header records.
    const auto pageSize = static_cast<std::uint32_t>(amount);
    if (!TCipherPage::isValidPageSize(pageSize) || offset % pageSize != 0) return SQLITE_IOERR_WRITE;
    const QByteArray header = TCipherPage::headerBytes(f->key->newHeader(pageSize));
    if (const int rc = f->baseWrite(header.constData(), kHeaderSize, 0); rc != SQLITE_OK) return rc;
    f->pageSize = pageSize;
    f->headerPresent = true;
  }
  const sqlite3_int64 size = f->pageSize;
  if (offset % size != 0 || amount % size != 0) return SQLITE_IOERR_WRITE;
  unsigned char* page = f->buffer();
  for (sqlite3_int64 pos = offset; pos < offset + amount; pos += size) {
    std::memcpy(page, data + (pos - offset), static_cast<size_t>(size));
    const auto pageNumber = static_cast<std::uint32_t>(pos / size + 1);
    // Page 1 carries SQLite's header: the reserved bytes must hold nonce and
    // tag, or sealing would overwrite data.
    if (pageNumber == 1 && page[20] < TCipherPage::kReserve) return SQLITE_IOERR_WRITE;
    TCipherPage::seal(page, f->pageSize, pageNumber, f->key->bytes());
    if (const int rc = f->baseWrite(page, static_cast<int>(size), kHeaderSize + pos); rc != SQLITE_OK) return rc;
  }
  return SQLITE_OK;
}

// --- Journal and log ---------------------------------------------------------

// The page size a journal or log records in its own header (journal: bytes
// 24-27; log: bytes 8-11), read once and again after the header is rewritten.
std::uint32_t recordPageSize(CipherFile* f) {
  if (f->pageSize == 0) {
    unsigned char bytes[4];
    const sqlite3_int64 at = f->kind == Kind::Journal ? 24 : 8;
    if (f->baseRead(bytes, 4, at) == SQLITE_OK) {
      const std::uint32_t size = TCipherPage::readBigEndian32(bytes);
      if (TCipherPage::isValidPageSize(size)) f->pageSize = size;
    }
  }
  return f->pageSize;
}

void noteHeaderWrite(CipherFile* f, const unsigned char* data, int amount, sqlite3_int64 offset) {
  const sqlite3_int64 at = f->kind == Kind::Journal ? 24 : 8;
  if (offset <= at + 3 && offset + amount > at) {
    f->pageSize = 0;
    if (offset <= at && offset + amount >= at + 4) {
      const std::uint32_t size = TCipherPage::readBigEndian32(data + (at - offset));
      if (TCipherPage::isValidPageSize(size)) f->pageSize = size;
    }
  }
}

// The page number of the page stored at offset: in the 4 bytes before it
// (journal) or at the start of its frame header (log).
// The remembered number is this connection's own last write (or, in a
// journal, which only the writer uses, its last read); a log page read on its
// own asks the file, where another process may have written since.
bool pageNumberFor(CipherFile* f, sqlite3_int64 pageOffset, std::uint32_t& pageNumber, bool remembered = true) {
  const sqlite3_int64 at = pageOffset - (f->kind == Kind::Journal ? 4 : kFrameHeaderSize);
  if (remembered && f->numberAt == at) {
    pageNumber = f->number;
    return true;
  }
  unsigned char bytes[4];
  if (at < 0 || f->baseRead(bytes, 4, at) != SQLITE_OK) return false;
  pageNumber = TCipherPage::readBigEndian32(bytes);
  return true;
}

// Whether [offset, offset + amount) is exactly one stored page. Journal pages
// follow their 4-byte number, so they start 4 bytes past a multiple of 8
// (headers start on sector boundaries); log pages sit at fixed places.
bool isPageRecord(CipherFile* f, int amount, sqlite3_int64 offset) {
  const std::uint32_t size = recordPageSize(f);
  if (size == 0 || amount != static_cast<int>(size)) return false;
  if (f->kind == Kind::Journal) return offset % 8 == 4;
  return offset >= kWalHeaderSize + kFrameHeaderSize &&
         (offset - kWalHeaderSize) % (size + kFrameHeaderSize) == kFrameHeaderSize;
}

// Whether a log write touches a page other than as one whole page.
bool cutsLogPage(CipherFile* f, int amount, sqlite3_int64 offset) {
  const sqlite3_int64 size = recordPageSize(f);
  if (size == 0 || offset + amount <= kWalHeaderSize) return false;
  const sqlite3_int64 frame = size + kFrameHeaderSize;
  const sqlite3_int64 first = std::max<sqlite3_int64>(0, (offset - kWalHeaderSize) / frame);
  const sqlite3_int64 last = (offset + amount - 1 - kWalHeaderSize) / frame;
  for (sqlite3_int64 i = first; i <= last; ++i) {
    const sqlite3_int64 pageStart = kWalHeaderSize + i * frame + kFrameHeaderSize;
    if (offset < pageStart + size && offset + amount > pageStart) return true;
  }
  return false;
}

int recordWrite(CipherFile* f, const unsigned char* data, int amount, sqlite3_int64 offset) {
  noteHeaderWrite(f, data, amount, offset);
  if (isPageRecord(f, amount, offset)) {
    std::uint32_t pageNumber = 0;
    if (!pageNumberFor(f, offset, pageNumber)) return SQLITE_IOERR_WRITE;
    unsigned char* page = f->buffer();
    std::memcpy(page, data, f->pageSize);
    TCipherPage::seal(page, f->pageSize, pageNumber, f->key->bytes());
    return f->baseWrite(page, amount, offset);
  }
  if (f->kind == Kind::Wal && cutsLogPage(f, amount, offset)) return SQLITE_IOERR_WRITE;
  const bool numberWrite = f->kind == Kind::Journal ? amount == 4 : amount == kFrameHeaderSize;
  if (numberWrite) {
    f->numberAt = offset;
    f->number = TCipherPage::readBigEndian32(data);
  }
  return f->baseWrite(data, amount, offset);
}

// Decrypts the log pages inside a read. A whole frame read (header and page,
// as recovery reads them) of a page that fails its check becomes zeros, and
// SQLite's frame checksum then ends the recovery there; a page read on its
// own that fails is damage.
int walPagesInRead(CipherFile* f, unsigned char* out, int amount, sqlite3_int64 offset, sqlite3_int64 validEnd) {
  const sqlite3_int64 size = recordPageSize(f);
  if (size == 0 || offset + amount <= kWalHeaderSize) return SQLITE_OK;
  const sqlite3_int64 frame = size + kFrameHeaderSize;
  const sqlite3_int64 first = std::max<sqlite3_int64>(0, (offset - kWalHeaderSize) / frame);
  const sqlite3_int64 last = (offset + amount - 1 - kWalHeaderSize) / frame;
  for (sqlite3_int64 i = first; i <= last; ++i) {
    const sqlite3_int64 frameStart = kWalHeaderSize + i * frame;
    const sqlite3_int64 pageStart = frameStart + kFrameHeaderSize;
    if (offset >= pageStart + size || offset + amount <= pageStart) continue;
    if (pageStart + size > validEnd) continue;  // beyond the end: SQLite got zeros
    const bool headerInside = offset <= frameStart;
    std::uint32_t pageNumber = 0;
    if (headerInside)
      pageNumber = TCipherPage::readBigEndian32(out + (frameStart - offset));
    else if (!pageNumberFor(f, pageStart, pageNumber, false))
      return SQLITE_IOERR_READ;
    const bool whole = offset <= pageStart && offset + amount >= pageStart + size;
    unsigned char* page = whole ? out + (pageStart - offset) : f->buffer();
    if (!whole && f->baseRead(page, static_cast<int>(size), pageStart) != SQLITE_OK) return SQLITE_IOERR_READ;
    if (!TCipherPage::open(page, f->pageSize, pageNumber, f->key->bytes())) {
      if (!headerInside) return reportDamage(f, pageNumber);
      std::memset(page, 0, static_cast<size_t>(size));
    }
    if (!whole) {
      const sqlite3_int64 from = std::max(offset, pageStart);
      const sqlite3_int64 to = std::min(offset + amount, pageStart + size);
      std::memcpy(out + (from - offset), page + (from - pageStart), static_cast<size_t>(to - from));
    }
  }
  return SQLITE_OK;
}

int recordRead(CipherFile* f, unsigned char* out, int amount, sqlite3_int64 offset) {
  const int rc = f->baseRead(out, amount, offset);
  if (rc != SQLITE_OK && rc != SQLITE_IOERR_SHORT_READ) return rc;
  const sqlite3_int64 validEnd = rc == SQLITE_OK ? offset + amount : f->baseSize();
  if (f->kind == Kind::Wal) {
    const int pages = walPagesInRead(f, out, amount, offset, validEnd);
    return pages == SQLITE_OK ? rc : pages;
  }
  if (isPageRecord(f, amount, offset) && offset + amount <= validEnd) {
    std::uint32_t pageNumber = 0;
    // A journal record that fails its check reads as zeros: the record's
    // checksum then tells SQLite that the journal ends there.
    if (!pageNumberFor(f, offset, pageNumber) || !TCipherPage::open(out, f->pageSize, pageNumber, f->key->bytes()))
      std::memset(out, 0, static_cast<size_t>(amount));
  } else if (amount == 4 && rc == SQLITE_OK) {
    f->numberAt = offset;
    f->number = TCipherPage::readBigEndian32(out);
  }
  return rc;
}

// --- The method table -----------------------------------------------------------

int xClose(sqlite3_file* file) {
  CipherFile* f = self(file);
  const int rc = f->base->pMethods ? f->base->pMethods->xClose(f->base) : SQLITE_OK;
  f->~CipherFile();
  return rc;
}

int xRead(sqlite3_file* file, void* out, int amount, sqlite3_int64 offset) {
  CipherFile* f = self(file);
  auto* bytes = static_cast<unsigned char*>(out);
  switch (f->kind) {
    case Kind::Plain: return f->baseRead(out, amount, offset);
    case Kind::Main: return mainRead(f, bytes, amount, offset);
    case Kind::Journal:
    case Kind::Wal: return recordRead(f, bytes, amount, offset);
  }
  return SQLITE_IOERR_READ;
}

int xWrite(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset) {
  CipherFile* f = self(file);
  const auto* bytes = static_cast<const unsigned char*>(data);
  switch (f->kind) {
    case Kind::Plain: return f->baseWrite(data, amount, offset);
    case Kind::Main: return mainWrite(f, bytes, amount, offset);
    case Kind::Journal:
    case Kind::Wal: return recordWrite(f, bytes, amount, offset);
  }
  return SQLITE_IOERR_WRITE;
}

int xTruncate(sqlite3_file* file, sqlite3_int64 size) {
  CipherFile* f = self(file);
  if (f->kind == Kind::Main && f->headerPresent) size += kHeaderSize;
  if (f->kind != Kind::Main && size <= 28) f->pageSize = 0;
  return f->base->pMethods->xTruncate(f->base, size);
}

int xSync(sqlite3_file* file, int flags) { return self(file)->base->pMethods->xSync(self(file)->base, flags); }

int xFileSize(sqlite3_file* file, sqlite3_int64* size) {
  CipherFile* f = self(file);
  const int rc = f->base->pMethods->xFileSize(f->base, size);
  if (rc == SQLITE_OK && f->kind == Kind::Main && f->headerPresent) *size = std::max<sqlite3_int64>(0, *size - kHeaderSize);
  return rc;
}

int xLock(sqlite3_file* file, int level) { return self(file)->base->pMethods->xLock(self(file)->base, level); }
int xUnlock(sqlite3_file* file, int level) { return self(file)->base->pMethods->xUnlock(self(file)->base, level); }
int xCheckReservedLock(sqlite3_file* file, int* out) {
  return self(file)->base->pMethods->xCheckReservedLock(self(file)->base, out);
}

int xFileControl(sqlite3_file* file, int op, void* arg) {
  CipherFile* f = self(file);
  // Size hints would grow the file with unsealed zeros: the file grows by
  // whole sealed pages only.
  if (f->kind == Kind::Main && (op == SQLITE_FCNTL_SIZE_HINT || op == SQLITE_FCNTL_CHUNK_SIZE)) return SQLITE_OK;
  return f->base->pMethods->xFileControl(f->base, op, arg);
}

int xSectorSize(sqlite3_file* file) { return self(file)->base->pMethods->xSectorSize(self(file)->base); }
int xDeviceCharacteristics(sqlite3_file* file) {
  return self(file)->base->pMethods->xDeviceCharacteristics(self(file)->base);
}
int xShmMap(sqlite3_file* file, int region, int size, int extend, void volatile** out) {
  return self(file)->base->pMethods->xShmMap(self(file)->base, region, size, extend, out);
}
int xShmLock(sqlite3_file* file, int offset, int n, int flags) {
  return self(file)->base->pMethods->xShmLock(self(file)->base, offset, n, flags);
}
void xShmBarrier(sqlite3_file* file) { self(file)->base->pMethods->xShmBarrier(self(file)->base); }
int xShmUnmap(sqlite3_file* file, int deleteFlag) {
  return self(file)->base->pMethods->xShmUnmap(self(file)->base, deleteFlag);
}

// Version 2: no memory mapping, so every page passes through xRead.
const sqlite3_io_methods kMethods = {
    2,          xClose,      xRead,   xWrite,   xTruncate,   xSync,      xFileSize,
    xLock,      xUnlock,     xCheckReservedLock, xFileControl, xSectorSize, xDeviceCharacteristics,
    xShmMap,    xShmLock,    xShmBarrier,        xShmUnmap,    nullptr,     nullptr};

constexpr int baseOffset() { return static_cast<int>((sizeof(CipherFile) + 15) / 16 * 16); }

}  // namespace

struct TCipherVfs::Context {
  sqlite3_vfs vfs{};  // pAppData points back here
  sqlite3_vfs* base = nullptr;
  std::string name;
  KeyPtr key;
  std::map<std::string, KeyPtr> others;

  KeyPtr keyFor(const char* databasePath) const {
    if (databasePath) {
      const auto it = others.find(databasePath);
      if (it != others.end()) return it->second;
    }
    return key;
  }
};

namespace {

TCipherVfs::Context* contextOf(sqlite3_vfs* vfs) { return static_cast<TCipherVfs::Context*>(vfs->pAppData); }

// Reads and checks the clear header of an existing sealed file.
int readMainHeader(CipherFile* f) {
  const sqlite3_int64 size = f->baseSize();
  if (size < 0) return SQLITE_IOERR_FSTAT;
  if (size == 0) return SQLITE_OK;
  if (size < kHeaderSize) return SQLITE_NOTADB;
  std::vector<unsigned char> bytes(kHeaderSize);
  if (const int rc = f->baseRead(bytes.data(), kHeaderSize, 0); rc != SQLITE_OK) return rc;
  TCipherPage::Header header;
  if (!TCipherPage::parseHeader(bytes.data(), bytes.size(), header) || !f->key->opens(header)) return SQLITE_NOTADB;
  f->pageSize = header.pageSize;
  f->headerPresent = true;
  return SQLITE_OK;
}

int vfsOpen(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
  const TCipherVfs::Context* context = contextOf(vfs);
  file->pMethods = nullptr;
  Kind kind = Kind::Plain;
  const char* databasePath = nullptr;
  if (flags & SQLITE_OPEN_MAIN_DB) {
    kind = Kind::Main;
    databasePath = name;
  } else if (flags & (SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_WAL)) {
    kind = flags & SQLITE_OPEN_WAL ? Kind::Wal : Kind::Journal;
    databasePath = name ? sqlite3_filename_database(name) : nullptr;
  }
  TCipherVfs::KeyPtr key = context->keyFor(databasePath);
  if (!databasePath && key) {
    sqlite3_log(SQLITE_CANTOPEN, "a sealed connection keeps its temporary files in memory");
    return SQLITE_CANTOPEN;
  }
  auto* f = new (file) CipherFile;
  f->base = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + baseOffset());
  f->base->pMethods = nullptr;
  f->kind = key ? kind : Kind::Plain;
  f->key = std::move(key);
  f->path = name ? name : "";
  int rc = context->base->xOpen(context->base, name, f->base, flags, outFlags);
  if (rc == SQLITE_OK && f->kind == Kind::Main) rc = readMainHeader(f);
  if (rc != SQLITE_OK) {
    if (f->base->pMethods) f->base->pMethods->xClose(f->base);
    f->~CipherFile();
    file->pMethods = nullptr;
    return rc;
  }
  file->pMethods = &kMethods;
  return SQLITE_OK;
}

sqlite3_vfs* baseOf(sqlite3_vfs* vfs) { return contextOf(vfs)->base; }

int vfsDelete(sqlite3_vfs* vfs, const char* name, int syncDir) { return baseOf(vfs)->xDelete(baseOf(vfs), name, syncDir); }
int vfsAccess(sqlite3_vfs* vfs, const char* name, int flags, int* out) {
  return baseOf(vfs)->xAccess(baseOf(vfs), name, flags, out);
}
int vfsFullPathname(sqlite3_vfs* vfs, const char* name, int size, char* out) {
  return baseOf(vfs)->xFullPathname(baseOf(vfs), name, size, out);
}
void* vfsDlOpen(sqlite3_vfs* vfs, const char* name) { return baseOf(vfs)->xDlOpen(baseOf(vfs), name); }
void vfsDlError(sqlite3_vfs* vfs, int size, char* out) { baseOf(vfs)->xDlError(baseOf(vfs), size, out); }
void (*vfsDlSym(sqlite3_vfs* vfs, void* handle, const char* symbol))(void) {
  return baseOf(vfs)->xDlSym(baseOf(vfs), handle, symbol);
}
void vfsDlClose(sqlite3_vfs* vfs, void* handle) { baseOf(vfs)->xDlClose(baseOf(vfs), handle); }
int vfsRandomness(sqlite3_vfs* vfs, int size, char* out) { return baseOf(vfs)->xRandomness(baseOf(vfs), size, out); }
int vfsSleep(sqlite3_vfs* vfs, int microseconds) { return baseOf(vfs)->xSleep(baseOf(vfs), microseconds); }
int vfsCurrentTime(sqlite3_vfs* vfs, double* out) { return baseOf(vfs)->xCurrentTime(baseOf(vfs), out); }
int vfsGetLastError(sqlite3_vfs* vfs, int size, char* out) {
  return baseOf(vfs)->xGetLastError(baseOf(vfs), size, out);
}
int vfsCurrentTimeInt64(sqlite3_vfs* vfs, sqlite3_int64* out) {
  return baseOf(vfs)->xCurrentTimeInt64(baseOf(vfs), out);
}

}  // namespace

std::shared_ptr<TCipherVfs> TCipherVfs::create(KeyPtr key, const std::map<std::string, KeyPtr>& others) {
  static std::atomic<unsigned> counter{0};
  sqlite3_vfs* base = sqlite3_vfs_find(nullptr);
  if (!base) return nullptr;
  std::shared_ptr<TCipherVfs> result(new TCipherVfs);
  auto context = std::make_unique<Context>();
  context->base = base;
  context->name = "tfsealed-" + std::to_string(++counter);
  context->key = std::move(key);
  // Paths as SQLite will spell them when it opens the files.
  std::vector<char> full(static_cast<size_t>(base->mxPathname) + 1);
  for (const auto& [path, fileKey] : others) {
    if (base->xFullPathname(base, path.c_str(), base->mxPathname + 1, full.data()) != SQLITE_OK) return nullptr;
    context->others.emplace(full.data(), fileKey);
  }
  sqlite3_vfs& vfs = context->vfs;
  vfs.iVersion = 2;
  vfs.szOsFile = baseOffset() + base->szOsFile;
  vfs.mxPathname = base->mxPathname;
  vfs.zName = context->name.c_str();
  vfs.pAppData = context.get();
  vfs.xOpen = vfsOpen;
  vfs.xDelete = vfsDelete;
  vfs.xAccess = vfsAccess;
  vfs.xFullPathname = vfsFullPathname;
  vfs.xDlOpen = vfsDlOpen;
  vfs.xDlError = vfsDlError;
  vfs.xDlSym = vfsDlSym;
  vfs.xDlClose = vfsDlClose;
  vfs.xRandomness = vfsRandomness;
  vfs.xSleep = vfsSleep;
  vfs.xCurrentTime = vfsCurrentTime;
  vfs.xGetLastError = vfsGetLastError;
  vfs.xCurrentTimeInt64 = vfsCurrentTimeInt64;
  if (sqlite3_vfs_register(&vfs, 0) != SQLITE_OK) return nullptr;
  result->mContext = std::move(context);
  return result;
}

TCipherVfs::~TCipherVfs() {
  if (mContext) sqlite3_vfs_unregister(&mContext->vfs);
}

const char* TCipherVfs::name() const { return mContext->name.c_str(); }

QString TCipherVfs::lastFailure() { return tLastFailure; }
