#include "TFileChecksum.h"

#include "common/TRegularFile.h"

#include <QFile>

#include <sodium.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <cstring>
#include <limits>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace {

// Reads small enough that each block is still in the processor's cache when
// it is XORed, large enough that system calls cost little. The XOR does not
// care where one read ends and the next begins as long as every read starts
// on a word boundary.
constexpr std::size_t kReadSize = 128 * 1024;

// A file at least this large is shared out between the calling thread and a
// helper, in blocks of kShareBlock: the XOR of the words does not depend on
// their order, so each thread folds the blocks it took and the two results
// are XORed. Smaller files cost less than starting a thread.
constexpr long long kShareFrom = 4 << 20;
constexpr long long kShareBlock = 1 << 20;

// Reads until the buffer is full or the file ends; -1 on an error.
ssize_t readFull(int fd, unsigned char* buffer, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::read(fd, buffer + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return static_cast<ssize_t>(done);
}

// What one of the threads sharing a file made of its blocks.
struct TShare {
  std::uint32_t sum = 0;
  bool failed = false;
  // Where a helper stopped because the rest of its block was not in memory
  // (or could not be read without waiting): the caller reads it.
  long long leftFrom = -1;
  long long leftTo = -1;
};

// Folds the bytes of [from, to) (to the end of the file, if it ends first)
// into share.sum; from is a word boundary. flags RWF_NOWAIT: a read that
// would wait for the disk ends the range, whose rest, from a word boundary,
// is left for the caller. False when the range was not done.
bool foldRange(int fd, long long from, long long to, unsigned char* buffer, int flags, TShare& share) {
  while (from < to) {
    const std::size_t want = static_cast<std::size_t>(std::min<long long>(kReadSize, to - from));
    std::size_t got = 0;
    while (got < want) {
      iovec piece{buffer + got, want - got};
      const ssize_t n = ::preadv2(fd, &piece, 1, static_cast<off_t>(from) + static_cast<off_t>(got), flags);
      if (n > 0) {
        got += static_cast<std::size_t>(n);
        continue;
      }
      if (n == 0) break;
      if (errno == EINTR) continue;
      if (flags != 0 && (errno == EAGAIN || errno == EOPNOTSUPP)) {
        const std::size_t words = got & ~std::size_t{3};
        share.sum = TFileChecksum::accumulate(buffer, words, share.sum);
        share.leftFrom = from + static_cast<long long>(words);
        share.leftTo = to;
        return false;
      }
      share.failed = true;
      return false;
    }
    share.sum = TFileChecksum::accumulate(buffer, got, share.sum);
    if (got < want) return true;  // the end of the file
    from += static_cast<long long>(got);
  }
  return true;
}

// The checksum of a large file read by two threads. The helper reads only
// what is in memory: a file that has to come from the disk is read by this
// thread alone, front to back, as a disk reads fastest.
std::int32_t sharedChecksum(int fd, long long size) {
  const long long blocks = (size + kShareBlock - 1) / kShareBlock;
  std::atomic<long long> next{0};
  const auto work = [&](unsigned char* buffer, int flags, TShare& share) {
    for (long long block; (block = next.fetch_add(1, std::memory_order_relaxed)) < blocks;)
      if (!foldRange(fd, block * kShareBlock, (block + 1) * kShareBlock, buffer, flags, share)) return;
  };
  std::unique_ptr<unsigned char[]> buffers(new unsigned char[2 * kReadSize]);
  TShare mine;
  TShare helper;
  std::thread helping;
  try {
    helping = std::thread(work, buffers.get() + kReadSize, RWF_NOWAIT, std::ref(helper));
  } catch (const std::system_error&) {
    // No thread to be had: this thread reads it all.
  }
  work(buffers.get(), 0, mine);
  // A file that grew meanwhile: its new end as well.
  if (!mine.failed) foldRange(fd, blocks * kShareBlock, std::numeric_limits<long long>::max(), buffers.get(), 0, mine);
  if (helping.joinable()) helping.join();
  if (!mine.failed && !helper.failed && helper.leftFrom >= 0)
    foldRange(fd, helper.leftFrom, helper.leftTo, buffers.get(), 0, mine);
  if (mine.failed || helper.failed) return 0;
  return static_cast<std::int32_t>(mine.sum ^ helper.sum);
}

}  // namespace

namespace TFileChecksum {

std::uint32_t accumulate(const unsigned char* data, std::size_t size, std::uint32_t seed) {
  // 128 bytes at a time in four vector accumulators (the compiler's vector
  // type: SSE2 on every x86-64), then eight bytes at a time: the XOR of
  // little-endian 64-bit words folds into the XOR of their two 32-bit
  // halves, and lanes fold into one word the same way. Independent
  // accumulators let the processor work on several loads at once instead of
  // waiting for each XOR before the next.
  using Lanes = std::uint64_t __attribute__((vector_size(32)));
  Lanes lanes[4] = {};
  std::size_t i = 0;
  for (; i + sizeof lanes <= size; i += sizeof lanes) {
    Lanes block[4];
    std::memcpy(block, data + i, sizeof block);
    lanes[0] ^= block[0];
    lanes[1] ^= block[1];
    lanes[2] ^= block[2];
    lanes[3] ^= block[3];
  }
  const Lanes folded = lanes[0] ^ lanes[1] ^ lanes[2] ^ lanes[3];
  std::uint64_t all = folded[0] ^ folded[1] ^ folded[2] ^ folded[3];
  for (; i + 8 <= size; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, data + i, 8);
    all ^= word;
  }
  if constexpr (std::endian::native == std::endian::big) all = __builtin_bswap64(all);
  std::uint32_t result = seed ^ static_cast<std::uint32_t>(all) ^ static_cast<std::uint32_t>(all >> 32);
  // The rest: at most one whole word and a tail of 1-3 bytes, zero-padded.
  for (std::size_t shift = 0; i < size; ++i, shift = (shift + 8) % 32)
    result ^= static_cast<std::uint32_t>(data[i]) << shift;
  return result;
}

std::int32_t generate(const QString& fileName) {
  const TRegularFile fd(fileName);
  if (!fd.ok()) return 0;
  ::posix_fadvise(fd.fd(), 0, 0, POSIX_FADV_SEQUENTIAL);
  if (fd.size() >= kShareFrom) return sharedChecksum(fd.fd(), fd.size());
  // One thread: for a small file a second one costs more than it saves.
  std::unique_ptr<unsigned char[]> buffer(new unsigned char[kReadSize]);
  std::uint32_t result = 0;
  for (;;) {
    const ssize_t n = readFull(fd.fd(), buffer.get(), kReadSize);
    if (n < 0) return 0;
    if (n == 0) break;
    result = accumulate(buffer.get(), static_cast<std::size_t>(n), result);
    if (static_cast<std::size_t>(n) < kReadSize) break;
  }
  return static_cast<std::int32_t>(result);
}

bool sameContent(const QString& first, const QString& second) { return TContentReader().same(first, second); }

TContentReader::TContentReader() : mFirst(kReadSize), mSecond(kReadSize) {
  // Chooses the hash code that suits this processor; once, from any thread.
  static const bool ready = sodium_init() >= 0;
  (void)ready;
}

bool TContentReader::digest(const QString& fileName, TDigest& digest) {
  const TRegularFile fd(fileName);
  if (!fd.ok()) return false;
  ::posix_fadvise(fd.fd(), 0, 0, POSIX_FADV_SEQUENTIAL);
  crypto_generichash_state state;
  crypto_generichash_init(&state, nullptr, 0, digest.size());
  for (;;) {
    const ssize_t n = readFull(fd.fd(), mFirst.data(), kReadSize);
    if (n < 0) return false;
    if (n == 0) break;
    crypto_generichash_update(&state, mFirst.data(), static_cast<unsigned long long>(n));
    if (static_cast<std::size_t>(n) < kReadSize) break;
  }
  crypto_generichash_final(&state, digest.data(), digest.size());
  return true;
}

bool TContentReader::same(const QString& first, const QString& second) {
  const TRegularFile a(first);
  const TRegularFile b(second);
  if (!a.ok() || !b.ok() || a.size() != b.size()) return false;
  for (;;) {
    const ssize_t na = readFull(a.fd(), mFirst.data(), kReadSize);
    const ssize_t nb = readFull(b.fd(), mSecond.data(), kReadSize);
    if (na < 0 || nb < 0 || na != nb) return false;
    if (na == 0) return true;
    if (std::memcmp(mFirst.data(), mSecond.data(), static_cast<std::size_t>(na)) != 0) return false;
  }
}

bool sameFile(const QString& first, const QString& second) {
  struct stat infoA {};
  struct stat infoB {};
  if (::stat(QFile::encodeName(first).constData(), &infoA) != 0) return false;
  if (::stat(QFile::encodeName(second).constData(), &infoB) != 0) return false;
  return infoA.st_dev == infoB.st_dev && infoA.st_ino == infoB.st_ino;
}

}  // namespace TFileChecksum
