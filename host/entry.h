// The plug-in's boundary as the host sees it: the exported entry function,
// the file-type callback and the records passed at registration.
#pragma once

#include <cstdint>

#include "host/dialog.h"
#include "host/types.h"

class HostStream;
class HostScene;
class HostOptionsPage;

#if defined(_WIN32)
#define COB_CALL __cdecl
#define COB_EXPORT extern "C" __declspec(dllexport)
#else
#define COB_CALL
#define COB_EXPORT extern "C" __attribute__((visibility("default")))
#endif

// Entry commands.
enum PluginCommand : intptr_t {
  kCommandInitialise = 1,
  kCommandMagic = 16,
  kCommandVersion = 32,
  kCommandDescription = 33,
};

// File-type callback operations.
enum FileOperation : intptr_t {
  kOperationImport = 1,
  kOperationExport = 2,
  kOperationExportPage = 5,
  kOperationImportPage = 9,
};

using EntryFunction = intptr_t(COB_CALL*)(intptr_t command, intptr_t data, intptr_t extra);
using FileTypeCallbackFunction = intptr_t(COB_CALL*)(HostStream* stream, HostScene* scene,
                                                     HostOptionsPage* page, intptr_t operation);

#pragma pack(push, 1)
// The registration record: 82 bytes on the 32-bit target, with every byte
// not filled in zero.
struct FileTypeDescriptor {
  uint32_t size;
  uint32_t flags;
  const char16_t* extension;
  const char16_t* description;
  HostGuid iconId;
  intptr_t module;
  const char* signature;
  FileTypeCallbackFunction callback;
  HostGuid primaryId;
  HostGuid secondaryId;
  uint8_t reserved[6];
};

// The 48-byte property-sheet page record (PROPSHEETPAGEW on the 32-bit
// target). pszTemplate holds a resource number.
struct OptionsPageDescriptor {
  uint32_t dwSize;
  uint32_t dwFlags;
  intptr_t hInstance;
  intptr_t pszTemplate;
  intptr_t pszIcon;
  const char16_t* pszTitle;
  DialogProcedure pfnDlgProc;
  intptr_t lParam;
  intptr_t pfnCallback;
  intptr_t pcRefParent;
  intptr_t pszHeaderTitle;
  intptr_t pszHeaderSubTitle;
};
#pragma pack(pop)

#if INTPTR_MAX == INT32_MAX
static_assert(sizeof(FileTypeDescriptor) == 82, "82-byte registration record");
static_assert(sizeof(OptionsPageDescriptor) == 48, "48-byte page record");
#endif

// The one exported function, by this name.
constexpr const char* kEntryName = "Q7DLLFunc";
