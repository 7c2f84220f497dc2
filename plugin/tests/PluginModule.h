// The plug-in module as the host sees it: loaded by name at run time (LoadLibrary, or dlopen in
// the Linux builds), its members found by their exported names.
#pragma once
#include <string>

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>
#else
#include <dlfcn.h>

#include "FennTools.h"
#endif

class PluginModule {
 public:
  PluginModule() { Load(); }
  ~PluginModule() { Free(); }
  PluginModule(const PluginModule&) = delete;
  PluginModule& operator=(const PluginModule&) = delete;

#if defined(_WIN32)
  static constexpr const char* kName = "Fenn_Object.dll";
  void Load() {
    if (!m_handle) m_handle = LoadLibraryA(kName);
  }
  void Free() {
    if (m_handle) FreeLibrary(m_handle);
    m_handle = nullptr;
  }
  void* Symbol(const char* name) const {
    return m_handle ? reinterpret_cast<void*>(GetProcAddress(m_handle, name)) : nullptr;
  }
  HMODULE Handle() const { return m_handle; }
#else
  static constexpr const char* kName = "libFenn_Object.so";
  // From the folder of Fenn_Tools, which the test host links: a search by name would start
  // from the sanitizer's runtime, which takes over dlopen, and miss the test host's own paths.
  void Load() {
    if (m_handle) return;
    Dl_info info{};
    void* tools = reinterpret_cast<void*>(&FennToolsStandinCleanMemoryCalls);
    if (!dladdr(tools, &info) || !info.dli_fname) return;
    std::string path = info.dli_fname;
    path = path.substr(0, path.rfind('/') + 1) + kName;
    m_handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  }
  void Free() {
    if (m_handle) dlclose(m_handle);
    m_handle = nullptr;
  }
  void* Symbol(const char* name) const { return m_handle ? dlsym(m_handle, name) : nullptr; }
  void* Handle() const { return m_handle; }
#endif

  bool IsLoaded() const { return m_handle != nullptr; }
  // The member or function `name` as a pointer of type F (a member as a function taking its
  // object first), or null.
  template <class F>
  F Get(const char* name) const {
    return reinterpret_cast<F>(Symbol(name));
  }

 private:
#if defined(_WIN32)
  HMODULE m_handle = nullptr;
#else
  void* m_handle = nullptr;
#endif
};
