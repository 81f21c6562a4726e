// The generator plug-in interface between the skin previewer and its host (kep-qlmanage, or a
// test): plain C, so that a host built apart can load the library with dlopen and drive it
// through the factory, the interface query and the function table it hands back.
#pragma once

#include <stdint.h>

typedef struct _cairo_surface cairo_surface_t;

#ifdef __cplusplus
extern "C" {
#endif

typedef struct KepUUIDBytes {
  uint8_t bytes[16];
} KepUUIDBytes;

typedef int32_t KepHRESULT;
typedef int32_t KepOSStatus;

#define KEP_S_OK ((KepHRESULT)0)
#define KEP_E_NOINTERFACE ((KepHRESULT)0x80000004)

// What a generate call answers besides 0: the host shows the message reported with it.
#define KEP_QL_BAD_ARGUMENT ((KepOSStatus)-50)        // no file URL, or not a local file
#define KEP_QL_PACKAGE_UNUSABLE ((KepOSStatus)-1)     // unreadable, refused, or no usable skin
#define KEP_QL_NO_TEMPORARY_FOLDER ((KepOSStatus)-2)  // the private folder cannot be made
#define KEP_QL_DRAWING_FAILED ((KepOSStatus)-3)       // no picture, or no context from the host

// The plug-in type a factory makes, the factory of this plug-in, and the interface its
// instances serve: the generator callbacks.
#define KEP_QL_GENERATOR_TYPE "5E2D9680-5022-40FA-B806-43349622E5B9"
#define KEP_QL_SKIN_FACTORY "DB3B3E3F-E632-4A17-A7B4-0B6A83BFE97B"
#define KEP_QL_CALLBACKS_INTERFACE "865AF5E0-6D30-4345-951B-D37105754F2D"

typedef struct KepQLSize {
  double width;
  double height;
} KepQLSize;

// One preview or thumbnail request, owned by the host. A context is a premultiplied ARGB32
// image surface of the size asked, which the host keeps alive until the request ends; the
// plug-in draws into it and flushes it. `report_failure` carries the reason of a non-zero answer.
typedef struct KepQLRequest {
  uint32_t abi_version;  // KEP_QL_REQUEST_ABI
  void* host;
  cairo_surface_t* (*create_context)(struct KepQLRequest* request, KepQLSize size, int is_bitmap,
                                     const void* properties);
  void (*flush_context)(struct KepQLRequest* request, cairo_surface_t* context);
  void (*report_failure)(struct KepQLRequest* request, const char* message);
} KepQLRequest;

#define KEP_QL_REQUEST_ABI 1u

typedef KepQLRequest* QLPreviewRequestRef;
typedef KepQLRequest* QLThumbnailRequestRef;

// The instance's function table: the reserved slot, the three reference functions, then the
// four generator slots, which the query for the callbacks interface fills.
typedef struct QLGeneratorInterfaceStruct {
  void* _reserved;
  KepHRESULT (*QueryInterface)(void* thisInstance, KepUUIDBytes iid, void** ppv);
  uint32_t (*AddRef)(void* thisInstance);
  uint32_t (*Release)(void* thisInstance);
  KepOSStatus (*GenerateThumbnailForURL)(void* thisInstance, QLThumbnailRequestRef thumbnail, const char* url,
                                         const char* contentTypeUTI, const void* options, KepQLSize maxSize);
  void (*CancelThumbnailGeneration)(void* thisInstance, QLThumbnailRequestRef thumbnail);
  KepOSStatus (*GeneratePreviewForURL)(void* thisInstance, QLPreviewRequestRef preview, const char* url,
                                       const char* contentTypeUTI, const void* options);
  void (*CancelPreviewGeneration)(void* thisInstance, QLPreviewRequestRef preview);
} QLGeneratorInterfaceStruct;

// An instance starts with the pointer to its own table: `(*instance)->GeneratePreviewForURL(...)`.
typedef QLGeneratorInterfaceStruct** QLGeneratorInstanceRef;

// The factory that the bundle's Info.plist names for KEP_QL_SKIN_FACTORY.
typedef void* (*KepQLFactoryFunction)(const void* allocator, const KepUUIDBytes* typeID);

// Parses "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX" (hex digits in any case); 0 on success.
static inline int kep_uuid_parse(const char* text, KepUUIDBytes* out) {
  int count = 0;
  int high = -1;
  for (const char* c = text; *c != '\0'; ++c) {
    int value;
    if (*c == '-') continue;
    if (*c >= '0' && *c <= '9') value = *c - '0';
    else if (*c >= 'a' && *c <= 'f') value = *c - 'a' + 10;
    else if (*c >= 'A' && *c <= 'F') value = *c - 'A' + 10;
    else return -1;
    if (high < 0) {
      high = value;
      continue;
    }
    if (count == 16) return -1;
    out->bytes[count++] = (uint8_t)(high << 4 | value);
    high = -1;
  }
  return count == 16 && high < 0 ? 0 : -1;
}

#ifdef __cplusplus
}
#endif
