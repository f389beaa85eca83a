/*
 * Reads resources through a C stream that is either opened here or set up by a linked provider, so
 * callers use the same calls for both. ResourceFile::open asks the providers in list order and
 * falls back to the path on disk; seek, tell and read then work on that stream until close makes
 * the object ready for another open. baseOffset is where the resource starts within the stream,
 * and tell counts from there. The providers sit in a circular doubly linked list that does not own
 * them.
 */
#include "KResource.h"

#include <cstdint>
#include <cstring>

#include "KLog.h"
#include "KSystem.h"
#include "platform/KPlatform.h"

namespace {

// Asked only for the messages on opening a given path; the other failure messages are written
// whatever its value.
bool resourceLogging = false;

// Built at static initialisation, destroyed once at exit.
ResourceProviderList providerList;

// The folder of the running program, as initEngineSystem finds it; read only when a provider
// is linked, and without touching makeFilePath's shared buffer (the caller's path may be in it).
const char* programFolderForProviders() {
  static char folder[K_MAX_PATH];
  static bool known = false;
  if (!known) {
    // A failed lookup leaves an empty name and is remembered too, so the platform is asked only
    // once.
    if (!kplatform::programFileName(folder, sizeof folder)) folder[0] = '\0';
    cutFileName(folder);
    known = true;
  }
  return folder;
}

int64_t streamTell(std::FILE* stream) {
#if defined(_WIN32)
  // long has 32 bits on Windows, so plain ftell could not report positions past 2 GB.
  return _ftelli64(stream);
#else
  return static_cast<int64_t>(ftello(stream));
#endif
}

bool streamSeek(std::FILE* stream, int64_t position) {
#if defined(_WIN32)
  return _fseeki64(stream, position, SEEK_SET) == 0;
#else
  return fseeko(stream, static_cast<off_t>(position), SEEK_SET) == 0;
#endif
}

bool streamSeekEnd(std::FILE* stream) {
#if defined(_WIN32)
  return _fseeki64(stream, 0, SEEK_END) == 0;
#else
  return fseeko(stream, 0, SEEK_END) == 0;
#endif
}

}  // namespace

void setResourceLogging(bool on) { resourceLogging = on; }

ResourceProviderList& resourceProviders() { return providerList; }

const char* relativeResourcePath(const char* path, const char* folder) {
  size_t folderLength = folder != nullptr ? std::strlen(folder) : 0;
  // The prefix is compared byte for byte, so a difference in case or separator returns the path
  // whole. With folder "C:/game", "C:/game/a.png" gives "a.png". The result points into path and
  // lives only as long as it does.
  if (folderLength == 0 || std::strncmp(path, folder, folderLength) != 0) return path;
  const char* rest = path + folderLength;
  if (*rest == '/' || *rest == '\\') ++rest;
  return rest;
}

// --- ResourceFile --------------------------------------------------------------------------------

ResourceFile::~ResourceFile() { close(); }

int ResourceFile::openResource(const char*, ResourceFile*) { return K_RESOURCE_NOT_OPEN; }

int ResourceFile::open(const char* path, int mode) {
  if (state != 0) return K_RESOURCE_NOT_OPEN;
  if (mode != K_RESOURCE_MODE_READ) return K_RESOURCE_BAD_ARGUMENT;
  if (path == nullptr) {
    logMessage("Resource: open without a path, FAILED");
    return K_RESOURCE_OPEN_FAILED;
  }

  if (!providerList.empty()) {
    const char* relative = relativeResourcePath(path, programFolderForProviders());
    for (ListNode* node = providerList.next; node != &providerList; node = node->next) {
      // The first provider to answer OK wins. Nothing is set here afterwards, so the provider
      // itself must have filled in the stream, state, offset and length.
      if (static_cast<ResourceProvider*>(node)->openResource(relative, this) == K_RESOURCE_OK) {
        return K_RESOURCE_OK;
      }
    }
  }

  stream = std::fopen(path, "rb");
  if (stream == nullptr) {
    if (resourceLogging) logMessage("Resource: open '%s', FAILED", path);
    return K_RESOURCE_OPEN_FAILED;
  }
  if (resourceLogging) logMessage("Resource: open '%s'", path);
  streamBorrowed = false;
  state = K_RESOURCE_MODE_READ;
  baseOffset = 0;
  // Zero stands for an unknown length: seek from the end then has to look for the end in the
  // stream.
  length = 0;
  return K_RESOURCE_OK;
}

void ResourceFile::close() {
  if (state == 0) return;
  // A borrowed stream stays open for its owner; only one opened by this object is closed.
  if (stream != nullptr && !streamBorrowed) std::fclose(stream);
  stream = nullptr;
  streamBorrowed = false;
  state = 0;
  baseOffset = 0;
  length = 0;
}

int ResourceFile::seek(int whence, int offset) {
  if (state != K_RESOURCE_MODE_READ || stream == nullptr) return K_RESOURCE_NOT_OPEN;
  // Positions are worked out in 64 bits so that no offset can overflow.
  int64_t target;
  switch (whence) {
    case 0:
      target = int64_t(baseOffset) + offset;
      break;
    case 1: {
      int64_t current = streamTell(stream);
      if (current < 0) {
        logMessage("Resource: seek, position unknown, FAILED");
        return K_RESOURCE_BAD_ARGUMENT;
      }
      target = current + offset;
      break;
    }
    case 2:
      if (length != 0) {
        target = int64_t(baseOffset) + length - offset;
      } else {
        // The end is found by going there; a refused target puts the position back.
        int64_t saved = streamTell(stream);
        if (saved < 0 || !streamSeekEnd(stream)) {
          logMessage("Resource: seek to the end, FAILED");
          return K_RESOURCE_BAD_ARGUMENT;
        }
        int64_t end = streamTell(stream);
        if (end < 0) {
          logMessage("Resource: seek, position unknown, FAILED");
          return K_RESOURCE_BAD_ARGUMENT;
        }
        target = end + offset;
        // The stream already stands at its end here, and the range check below returns without
        // moving it, so the old position must be restored first.
        if (target < baseOffset || target > INT32_MAX) streamSeek(stream, saved);
      }
      break;
    default:
      return K_RESOURCE_BAD_ARGUMENT;
  }
  // The lower limit keeps a resource inside a larger stream from reaching what lies before it:
  // with baseOffset 100, whence 0 and offset -1 give 99, which is refused.
  if (target < baseOffset || target > INT32_MAX) {
    logMessage("Resource: seek (%d, %d) outside the file, FAILED", whence, offset);
    return K_RESOURCE_BAD_ARGUMENT;
  }
  if (!streamSeek(stream, target)) {
    logMessage("Resource: seek (%d, %d), FAILED", whence, offset);
    return K_RESOURCE_BAD_ARGUMENT;
  }
  return K_RESOURCE_OK;
}

int ResourceFile::tell(int* position) {
  if (state != K_RESOURCE_MODE_READ || stream == nullptr) return K_RESOURCE_NOT_OPEN;
  if (position == nullptr) return K_RESOURCE_BAD_ARGUMENT;
  int64_t current = streamTell(stream);
  // A stream at 140 with baseOffset 100 reports 40. On failure the caller's variable is left
  // untouched.
  int64_t relative = current - baseOffset;
  if (current < 0 || relative < 0 || relative > INT32_MAX) {
    logMessage("Resource: tell, position out of range, FAILED");
    return K_RESOURCE_BAD_ARGUMENT;
  }
  *position = static_cast<int>(relative);
  return K_RESOURCE_OK;
}

int ResourceFile::read(void* buffer, int count) {
  if (state == 0) return K_RESOURCE_NOT_OPEN;
  if (state != K_RESOURCE_MODE_READ || stream == nullptr) return K_RESOURCE_BAD_STATE;
  // Reading nothing counts as a failed read, not as a success.
  if (count == 0) return K_RESOURCE_READ_FAILED;
  if (count < 0 || buffer == nullptr) {
    logMessage("Resource: read of %d bytes, FAILED", count);
    return K_RESOURCE_BAD_ARGUMENT;
  }
  size_t wanted = static_cast<size_t>(count);
  size_t got = std::fread(buffer, 1, wanted, stream);
  // A read is all or nothing: a short one fails even though the buffer may already hold some
  // bytes, which are then still XORed.
  if (got != wanted || std::ferror(stream)) {
    std::clearerr(stream);  // the file stays usable: a later seek and read may succeed
    return K_RESOURCE_READ_FAILED;
  }
  if (xorKey != 0) {
    unsigned char* bytes = static_cast<unsigned char*>(buffer);
    // Each byte is XORed with the same key whatever its position, so reads may start anywhere
    // after a seek. Key 0 means plain data.
    for (size_t i = 0; i < wanted; ++i) bytes[i] ^= xorKey;
  }
  return K_RESOURCE_OK;
}

// --- ResourceProviderList ------------------------------------------------------------------------

ResourceProviderList::ResourceProviderList() {
  // An empty list is the head linked to itself, so add and remove need no special case for the
  // first or last node.
  next = this;
  prev = this;
}

ResourceProviderList::~ResourceProviderList() {
  ListNode* node = next;
  while (node != nullptr && node != this) {
    // The successor is saved before the links are cleared. Clearing them marks a provider that
    // outlives the list as unlinked, so it can be added again.
    ListNode* following = node->next;
    node->next = nullptr;
    node->prev = nullptr;
    --count;
    node = following;
  }
  next = nullptr;
  prev = nullptr;
}

void ResourceProviderList::add(ResourceProvider* provider) {
  // A set link means the provider is already in a list; linking it twice would break the ring, so
  // the call is ignored.
  if (provider == nullptr || provider->next != nullptr || provider->prev != nullptr) return;
  provider->prev = prev;
  provider->next = this;
  // The old last node must be linked before prev moves on to the new one. Adding at the tail makes
  // open ask providers in the order they were added.
  prev->next = provider;
  prev = provider;
  ++count;
}

void ResourceProviderList::remove(ResourceProvider* provider) {
  if (provider == nullptr || provider->next == nullptr) return;
  // The walk proves that the provider is in this list; one linked elsewhere is left alone and
  // count stays right.
  for (ListNode* node = next; node != this; node = node->next) {
    if (node == provider) {
      node->prev->next = node->next;
      node->next->prev = node->prev;
      node->next = nullptr;
      node->prev = nullptr;
      --count;
      return;
    }
  }
}
