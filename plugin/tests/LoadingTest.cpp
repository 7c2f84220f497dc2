// The module loaded as the host loads it: its entry routine, its entry points and the class
// table, and what loading, threads and unloading call in the host and in Fenn_Tools.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <thread>

#include "FennTools.h"
#include "HostSdk.h"
#include "PluginModule.h"
#include "qk/qkos.h"

#if defined(_WIN32)
namespace {

using Description = const char* (*)();
using NumberClasses = int (*)();
using ClassDescAt = ClassDesc* (*)(int);
using Version = uint32_t (*)();

// The address the loaded module imported from `dll` by ordinal `ordinal` (its import table as
// the loader bound it), or null when it imports no such thing.
void* BoundOrdinalImport(HMODULE module, const char* dll, uint16_t ordinal) {
  auto* base = reinterpret_cast<unsigned char*>(module);
  auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
  auto* nt = reinterpret_cast<IMAGE_NT_HEADERS64*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& directory =
      nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (directory.VirtualAddress == 0) return nullptr;
  for (auto* entry = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + directory.VirtualAddress);
       entry->Name != 0; ++entry) {
    if (_stricmp(reinterpret_cast<const char*>(base + entry->Name), dll) != 0) continue;
    auto* names = reinterpret_cast<IMAGE_THUNK_DATA64*>(base + entry->OriginalFirstThunk);
    auto* bound = reinterpret_cast<IMAGE_THUNK_DATA64*>(base + entry->FirstThunk);
    for (; names->u1.Ordinal != 0; ++names, ++bound)
      if (IMAGE_SNAP_BY_ORDINAL64(names->u1.Ordinal) &&
          IMAGE_ORDINAL64(names->u1.Ordinal) == ordinal)
        return reinterpret_cast<void*>(bound->u1.Function);
  }
  return nullptr;
}

TEST(FennObjectLoading, EntryPointsAndTheClassTable) {
  PluginModule module;
  ASSERT_TRUE(module.IsLoaded());
  auto description = module.Get<Description>("LibDescription");
  auto number = module.Get<NumberClasses>("LibNumberClasses");
  auto classDesc = module.Get<ClassDescAt>("LibClassDesc");
  auto version = module.Get<Version>("LibVersion");
  ASSERT_TRUE(description && number && classDesc && version);

  EXPECT_EQ(version(), 0x2EE02100u);
  EXPECT_EQ(version() >> 16, 12000u);
  EXPECT_EQ((version() >> 8) & 0xff, 33u);
  EXPECT_EQ(number(), 7);
  // The pointer of Fenn_Tools' string 1 itself.
  EXPECT_EQ(description(), GetString3(1));
  ASSERT_NE(description(), nullptr);

  ClassDesc* const table[] = {GetSATImportDesc(),    GetMorvathDesc(),  GetEditableBrepDesc(),
                              GetMVSnapDesc(),       GetToMorvathDesc(), GetSATExportDesc(),
                              GetMVCutterDesc()};
  std::set<ClassDesc*> distinct;
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(classDesc(i), table[i]) << i;
    EXPECT_EQ(classDesc(i), classDesc(i)) << i;  // the same object each time
    ASSERT_NE(classDesc(i), nullptr) << i;
    distinct.insert(classDesc(i));
  }
  EXPECT_EQ(distinct.size(), 7u);
  EXPECT_STREQ(classDesc(0)->ClassName(), "SAT Import");
  EXPECT_STREQ(classDesc(5)->ClassName(), "SAT Export");
  for (int i : {7, 8, -1, -7, INT32_MIN, INT32_MAX}) EXPECT_EQ(classDesc(i), nullptr) << i;
}

TEST(FennObjectLoading, LoadThreadsAndUnload) {
  ASSERT_EQ(GetModuleHandleA(PluginModule::kName), nullptr) << "loaded before the test";
  const int32_t initBefore = CoreStandinInitCustomControlsCalls();
  const int32_t cleanBefore = FennToolsStandinCleanMemoryCalls();

  PluginModule module;
  ASSERT_TRUE(module.IsLoaded());
  // The entry routine initialised the custom controls once, with the module's handle.
  EXPECT_EQ(CoreStandinInitCustomControlsCalls(), initBefore + 1);
  EXPECT_EQ(CoreStandinLastInstance(), reinterpret_cast<HostInstance>(module.Handle()));
  // comctl32's ordinal 17 (InitCommonControls) is bound in the module's import table.
  HMODULE comctl32 = GetModuleHandleA("comctl32.dll");
  ASSERT_NE(comctl32, nullptr);
  void* initCommon = reinterpret_cast<void*>(GetProcAddress(comctl32, MAKEINTRESOURCEA(17)));
  ASSERT_NE(initCommon, nullptr);
  EXPECT_EQ(BoundOrdinalImport(module.Handle(), "comctl32.dll", 17), initCommon);

  // The descriptors are made; a thread started and ended calls nothing.
  auto classDesc = module.Get<ClassDescAt>("LibClassDesc");
  ASSERT_NE(classDesc, nullptr);
  for (int i = 0; i < 7; ++i) ASSERT_NE(classDesc(i), nullptr);
  EXPECT_EQ(FennToolsStandinLiveAllocations(), 7);
  std::thread([] {}).join();
  EXPECT_EQ(CoreStandinInitCustomControlsCalls(), initBefore + 1);
  EXPECT_EQ(FennToolsStandinCleanMemoryCalls(), cleanBefore);

  // Unloading has Fenn_Tools release its memory, once.
  module.Free();
  EXPECT_EQ(GetModuleHandleA(PluginModule::kName), nullptr);
  EXPECT_EQ(FennToolsStandinCleanMemoryCalls(), cleanBefore + 1);
  EXPECT_EQ(FennToolsStandinLiveAllocations(), 0);
  EXPECT_EQ(CoreStandinInitCustomControlsCalls(), initBefore + 1);

  // Loading again initialises once more.
  module.Load();
  ASSERT_TRUE(module.IsLoaded());
  EXPECT_EQ(CoreStandinInitCustomControlsCalls(), initBefore + 2);
  EXPECT_EQ(CoreStandinLastInstance(), reinterpret_cast<HostInstance>(module.Handle()));
  module.Free();
  EXPECT_EQ(FennToolsStandinCleanMemoryCalls(), cleanBefore + 2);
}

}  // namespace
#endif
