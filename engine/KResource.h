// The engine's reader of data files. Before a ResourceFile opens a file on disk it asks each
// provider of the program-wide ResourceProviderList whether it can supply the file from elsewhere
// (an open stream, the part of it that holds the file's bytes and a one-byte key every read
// applies). The program links no provider, so files come from disk; the provider contract is the
// extension point. Main thread only; the list is not locked.
#pragma once

#include <cstdint>
#include <cstdio>

/** Result codes of ResourceFile and of ResourceProvider::openResource. */
enum KResourceResult : int {
  K_RESOURCE_OK = 0,
  /** open on a file already open; seek, tell or read on a closed file; "not supported". */
  K_RESOURCE_NOT_OPEN = 100,
  /** read in a state other than closed or open. */
  K_RESOURCE_BAD_STATE = 101,
  /** open with a mode other than K_RESOURCE_MODE_READ; seek with a bad whence or to a position
      before the file's start or beyond 2^31 - 1; read with a negative count or a null buffer;
      tell of a position that does not fit 31 bits. */
  K_RESOURCE_BAD_ARGUMENT = 102,
  /** the file could not be opened. */
  K_RESOURCE_OPEN_FAILED = 104,
  /** read of 0 bytes, or fewer bytes read than asked. */
  K_RESOURCE_READ_FAILED = 106,
};

/** The one open mode: reading. Also the state of an open file. */
constexpr int K_RESOURCE_MODE_READ = 1000;

/** Switches the "Resource: open ..." log lines on or off (off at start). */
void setResourceLogging(bool on);

/** Root of the engine's polymorphic objects. */
class ObjectBase {
 public:
  virtual ~ObjectBase() = default;
};

/** A node of an intrusive circular doubly linked list; both links null when not in a list. */
class ListNode : public ObjectBase {
 public:
  ListNode* next = nullptr;
  ListNode* prev = nullptr;
};

class ResourceFile : public ListNode {
 public:
  ResourceFile() = default;
  /** Closes the file. */
  ~ResourceFile() override;
  ResourceFile(const ResourceFile&) = delete;
  ResourceFile& operator=(const ResourceFile&) = delete;

  /**
   * Provider operation: a plain ResourceFile supplies nothing and answers K_RESOURCE_NOT_OPEN.
   */
  virtual int openResource(const char* relativePath, ResourceFile* file);

  /**
   * Opens `path` for reading (`mode` must be K_RESOURCE_MODE_READ). The providers are offered
   * the path relative to the program folder first (the whole path when it lies elsewhere);
   * otherwise the file is opened on disk. A failed open leaves the file closed.
   */
  int open(const char* path, int mode);
  /** Closes the stream unless it is a provider's; the key is kept. Nothing on a closed file. */
  void close();
  /**
   * whence 0: to `offset` from the file's start; 1: by `offset` from the current position;
   * 2: to the end, `offset` counting backward from the end of a provider's file (length set),
   * forward from the stream's end otherwise. A target before the file's start is refused
   * (K_RESOURCE_BAD_ARGUMENT) and the position is kept; a target past the end is allowed, the
   * next read then fails.
   */
  int seek(int whence, int offset);
  /** Stores the position relative to the file's start. */
  int tell(int* position);
  /**
   * Reads exactly `count` bytes into `buffer` and applies the key. A failed read leaves the file
   * open and the buffer with what was read.
   */
  int read(void* buffer, int count);

  // The state a provider sets up in openResource.
  std::FILE* stream = nullptr;
  bool streamBorrowed = false;  ///< the stream is the provider's: close does not close it
  int32_t state = 0;            ///< 0 closed, K_RESOURCE_MODE_READ open
  int32_t baseOffset = 0;       ///< where the file's bytes begin in the stream
  int32_t length = 0;           ///< the file's byte count, 0 = up to the stream's end
  uint8_t xorKey = 0;           ///< applied to every byte read; 0 = none
};

/** What a provider in ResourceProviderList implements (answer 0 when it supplied the file). */
class ResourceProvider : public ListNode {
 public:
  virtual int openResource(const char* relativePath, ResourceFile* file) = 0;
};

/**
 * Head and sentinel of the circular list of providers. The destructor unlinks every provider
 * (it deletes none).
 */
class ResourceProviderList : public ListNode {
 public:
  ResourceProviderList();
  ~ResourceProviderList() override;
  ResourceProviderList(const ResourceProviderList&) = delete;
  ResourceProviderList& operator=(const ResourceProviderList&) = delete;

  /** Links a provider at the end (asked last). A provider already in a list is not linked. */
  void add(ResourceProvider* provider);
  /** Unlinks a provider of this list; nothing for one that is not linked. */
  void remove(ResourceProvider* provider);
  bool empty() const { return count == 0; }

  int32_t count = 0;
};

/** The program-wide provider list (empty in this program). */
ResourceProviderList& resourceProviders();

/**
 * The part of `path` below `folder`: when path begins with folder (byte for byte), what follows
 * it minus one '/' or '\' right behind it; otherwise the whole path.
 */
const char* relativeResourcePath(const char* path, const char* folder);
