// Our stand-in for the host application's plug-in interface: the class descriptors, the hit
// record on the host's heap operators, the named selection-set list, the two bases of the
// host objects, and the two host libraries the plug-in module links: core (InitCustomControls)
// and halvardutil (HalvardHeapOperators). Each library also exports counters for the tests.
#pragma once
#include <cstddef>
#include <cstdint>

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>
using HostInstance = HINSTANCE;
#else
using HostInstance = void*;
#endif

#if defined(_WIN32) && defined(HOST_CORE_BUILD)
#define HOST_CORE_API __declspec(dllexport)
#else
#define HOST_CORE_API
#endif
#if defined(_WIN32) && defined(HOST_UTIL_BUILD)
#define HOST_UTIL_API __declspec(dllexport)
#else
#define HOST_UTIL_API
#endif

// ---- core ----
// Registers the host's custom controls for a module (the stand-in records the call).
extern "C" HOST_CORE_API void InitCustomControls(HostInstance instance);
// The stand-in's record: how often InitCustomControls ran, and the handle of its last call.
extern "C" HOST_CORE_API int32_t CoreStandinInitCustomControlsCalls();
extern "C" HOST_CORE_API HostInstance CoreStandinLastInstance();

// ---- halvardutil ----
// The host's heap: objects of classes derived from it are allocated and freed here.
class HOST_UTIL_API HalvardHeapOperators {
 public:
  static void* operator new(size_t size);
  static void operator delete(void* block);
  static void* operator new[](size_t size);
  static void operator delete[](void* block);
};
// The stand-in's record: blocks handed out by the operators above and not yet returned.
extern "C" HOST_UTIL_API int32_t HalvardUtilStandinLiveBlocks();

// ---- the SDK's header types ----
// A class descriptor: what the host shows of a plug-in class.
class ClassDesc {
 public:
  ClassDesc(const char* className, const char* category)
      : m_className(className), m_category(category) {}
  virtual ~ClassDesc() {}
  ClassDesc(const ClassDesc&) = delete;
  ClassDesc& operator=(const ClassDesc&) = delete;
  virtual const char* ClassName() const { return m_className; }
  virtual const char* Category() const { return m_category; }
  virtual int IsPublic() const { return 1; }
  // A new object of the class (the host deletes it), or null for a class whose objects the
  // host does not make this way. `loading` is non-zero when the object is read from a scene.
  virtual void* Create(int loading = 0) {
    (void)loading;
    return nullptr;
  }

 private:
  const char* m_className;
  const char* m_category;
};

// The descriptor of the SDK's second generation (parameter blocks and scripting names).
class ClassDesc2 : public ClassDesc {
 public:
  ClassDesc2(const char* className, const char* category, const char* internalName)
      : ClassDesc(className, category), m_internalName(internalName) {}
  virtual const char* InternalName() const { return m_internalName; }

 private:
  const char* m_internalName;
};

// A record of one hit of a hit test, kept on the host's heap.
class HitData : public HalvardHeapOperators {
 public:
  HitData() {}
  virtual ~HitData() {}
};

// A list of named selection sets (names and their member indices); empty here.
class GenericNamedSelSetList {
 public:
  GenericNamedSelSetList() : m_count(0), m_names(nullptr), m_sets(nullptr) {}
  int32_t Count() const { return m_count; }

 private:
  int32_t m_count;
  const char** m_names;
  void** m_sets;
};

// The host's object base: what the host asks of every object in its scene.
class HostObjectBase {
 public:
  virtual ~HostObjectBase() {}
  virtual int IsHostObject() const { return 1; }
};

// The host's notification target: how an object hears of changes of the objects it refers to.
class HostNotifyTarget {
 public:
  virtual ~HostNotifyTarget() {}
  virtual int32_t Notify(uint32_t message, void* partner) = 0;
};
