/*
 * Gives a whole file, mapped shared, a stdio-like cursor. QAMMapOpen maps the file and records its
 * size. Read and Write copy whole items at the position and advance it, and Seek moves the
 * position but keeps it within 0..size. The ...At readers take an explicit position and leave the
 * cursor alone. Every bounds check goes through remaining().
 */
#include "base/qammap.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <new>
#include <utility>

#include "platform/unique_fd.h"

namespace {

// Bytes from `position` to the end of the file, or -1 when the position is outside it.
std::int64_t remaining(const QAMMap* handle, std::int64_t position) {
  // A position equal to the size is allowed and leaves 0 bytes.
  if (handle == nullptr || handle->address == nullptr || position < 0 ||
      position > handle->size) {
    return -1;
  }
  return handle->size - position;
}

template <typename T>
T read_at(const QAMMap* handle, std::int64_t position) {
  std::int64_t left = remaining(handle, position);
  // Too few bytes yield 0, which a caller cannot tell apart from a stored zero.
  if (left < static_cast<std::int64_t>(sizeof(T))) return 0;
  T value;
  // memcpy lets the position be any byte, not only one aligned for T.
  std::memcpy(&value, handle->address + position, sizeof(T));
  return value;
}

}  // namespace

QAMMap* QAMMapOpen(const char* path, int writable) {
  if (path == nullptr) return nullptr;
  std::size_t path_length = std::strlen(path);
  // The path must fit together with its terminating zero, so it can have at most 511 characters.
  if (path_length >= sizeof(QAMMap::path)) return nullptr;

  platform::UniqueFd fd(::open(path, (writable == 1 ? O_RDWR : O_RDONLY) | O_CLOEXEC, 0666));
  if (!fd) return nullptr;
  struct stat st;
  // An empty file is refused because a zero-length mapping cannot be made.
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0) return nullptr;
  int protection = PROT_READ | (writable == 1 ? PROT_WRITE : 0);
  void* address =
      ::mmap(nullptr, static_cast<std::size_t>(st.st_size), protection, MAP_SHARED, fd.get(), 0);
  if (address == MAP_FAILED) return nullptr;
  // If allocation fails, the mapping is undone and the descriptor's owner closes it on return.
  auto* handle = new (std::nothrow) QAMMap{};
  if (handle == nullptr) {
    ::munmap(address, static_cast<std::size_t>(st.st_size));
    return nullptr;
  }
  std::memcpy(handle->path, path, path_length + 1);
  handle->address = static_cast<unsigned char*>(address);
  handle->size = st.st_size;
  // The handle takes over the descriptor and keeps it open until QAMMapClose deletes the handle.
  handle->fd = std::move(fd);
  handle->mode = writable == 1 ? QAMMAP_READ_WRITE : QAMMAP_READ_ONLY;
  handle->position = 0;
  return handle;
}

void QAMMapClose(QAMMap* handle) {
  if (handle == nullptr) return;
  if (handle->address != nullptr) ::munmap(handle->address, static_cast<std::size_t>(handle->size));
  delete handle;
}

std::size_t QAMMapRead(void* buffer, std::size_t item_size, std::size_t count, QAMMap* handle) {
  if (buffer == nullptr || item_size == 0) return 0;
  // A null handle gives -1 and so moves nothing.
  std::int64_t left = remaining(handle, handle ? handle->position : -1);
  if (left <= 0) return 0;
  // Only whole items are moved: 10 bytes left with 4-byte items gives 2 items (8 bytes), and the
  // last 2 bytes stay unread.
  std::size_t items = static_cast<std::size_t>(left) / item_size;
  if (items > count) items = count;
  std::size_t bytes = items * item_size;
  std::memcpy(buffer, handle->address + handle->position, bytes);
  handle->position += static_cast<std::int64_t>(bytes);
  return items;
}

std::size_t QAMMapWrite(const void* data, std::size_t item_size, std::size_t count,
                        QAMMap* handle) {
  if (data == nullptr || item_size == 0 || handle == nullptr ||
      handle->mode != QAMMAP_READ_WRITE) {
    return 0;
  }
  std::int64_t left = remaining(handle, handle->position);
  // At the end of the file nothing is written and the position stays.
  if (left <= 0) return 0;
  // An item that ends exactly at the end of the file fits.
  std::size_t items = static_cast<std::size_t>(left) / item_size;
  if (items > count) items = count;
  std::size_t bytes = items * item_size;
  std::memcpy(handle->address + handle->position, data, bytes);
  handle->position += static_cast<std::int64_t>(bytes);
  return items;
}

std::int64_t QAMMapSeek(QAMMap* handle, std::int64_t offset, int whence) {
  if (handle == nullptr) return -1;
  std::int64_t base;
  switch (whence) {
    case 0: base = 0; break;
    case 1: base = handle->position; break;
    case 2: base = handle->size; break;
    default: return -1;
  }
  std::int64_t target;
  // An overflowing sum saturates: from the end with an offset of INT64_MAX the target becomes the
  // size, and a negative overflow gives 0.
  if (__builtin_add_overflow(base, offset, &target)) target = offset < 0 ? 0 : handle->size;
  if (target < 0) target = 0;
  if (target > handle->size) target = handle->size;
  handle->position = target;
  return target;
}

std::int64_t QAMMapTell(const QAMMap* handle) { return handle ? handle->position : -1; }

int QAMMapEOF(const QAMMap* handle) {
  // A null handle reports end of file, so a reading loop stops.
  return handle == nullptr || handle->position == handle->size ? 1 : 0;
}

std::int64_t QAMMapSize(const QAMMap* handle) { return handle ? handle->size : -1; }

std::size_t QAMMapReadBufferAt(const QAMMap* handle, std::int64_t position, void* buffer,
                               std::size_t length) {
  if (buffer == nullptr || length == 0) return 0;
  auto* out = static_cast<unsigned char*>(buffer);
  std::int64_t left = remaining(handle, position);
  // An out-of-range position still leaves an empty string in the buffer.
  if (left < 0) {
    out[0] = 0;
    return 0;
  }
  // The terminating zero takes the buffer's last byte.
  std::size_t bytes = length - 1;
  // With length 16 and 5 bytes left, 5 bytes are copied and out[5] is set to 0.
  if (static_cast<std::uint64_t>(left) < bytes) bytes = static_cast<std::size_t>(left);
  std::memcpy(out, handle->address + position, bytes);
  out[bytes] = 0;
  return bytes;
}

std::uint8_t QAMMapReadUInt8At(const QAMMap* handle, std::int64_t position) {
  return read_at<std::uint8_t>(handle, position);
}

std::uint16_t QAMMapReadUInt16At(const QAMMap* handle, std::int64_t position) {
  return read_at<std::uint16_t>(handle, position);
}

std::uint32_t QAMMapReadUInt32At(const QAMMap* handle, std::int64_t position) {
  return read_at<std::uint32_t>(handle, position);
}
