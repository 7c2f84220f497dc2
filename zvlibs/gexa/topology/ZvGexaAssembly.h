// Assemblies and their placed instances.
//
// An assembly is a named list of Gexa objects that it owns; an assembly instance (major type 14)
// places one assembly into a model with a 4 x 4 placement. Instances may sit among an assembly's
// objects, so assemblies nest. All instances of one assembly share it and count themselves in
// it: the last instance to go deletes the assembly with its objects. An assembly that never
// received an instance is deleted by whoever made it. An assembly that holds an instance of
// itself, at any depth, keeps itself alive: its owner breaks the cycle with CleanMemory.
//
// DisassembleAssemblyInstance flattens an instance tree: every object that is not an instance
// reaches a receptacle as a copy, moved by the placements above it and carrying the attributes
// merged down the tree (names joined "outer: inner").
#pragma once
#include <cstdint>

#include "ZvCommon.h"
#include "ZvGexaNurbs.h"
#include "ZvGexaObject.h"
#include "ZvGexaStack.h"
#include "ZvStdString.h"
#include "ZvStdVector.h"

class ZvGexaAssembly : public ZvNewDelete {
 public:
  ZvGexaAssembly() : m_instanceCount(0) {}
  // Deletes the objects (CleanMemory); the instance count is not looked at.
  ~ZvGexaAssembly();
  // Not copyable: two assemblies would delete the same objects.
  ZvGexaAssembly(const ZvGexaAssembly&) = delete;
  ZvGexaAssembly& operator=(const ZvGexaAssembly&) = delete;

  uint32_t GetInstanceCount() const { return m_instanceCount; }
  void AddInstance() { ++m_instanceCount; }
  // Count minus one; `last` says whether it reached 0. Removing from a count of 0 is traced
  // (1001) and changes nothing, with `last` false, so that nobody deletes the assembly for it.
  void RemoveInstance(bool& last);

  const ZvStdString& GetName() const { return m_name; }
  // 1002 for a string in its error state or a copy without memory.
  ZvResultCode SetName(const ZvStdString& name);

  // Appends the object, which the assembly owns from then on. A null object gives 1001; when
  // the list cannot grow (1002) the list is as it was and the caller keeps the object.
  ZvResultCode AddObject(ZvGexaObject* object);
  // Appends a copy made with the object's MakeCopy; on failure no copy is left behind.
  ZvResultCode AddCopyOfObject(const ZvGexaObject* object);
  ZvGexaObject* const* Begin() const { return m_objects.begin(); }
  ZvGexaObject* const* End() const { return m_objects.end(); }

  // Deletes every object and empties the list (its storage stays), then compacts the
  // translator's pool. Safe when an object is an instance of this same assembly.
  void CleanMemory();
  // No objects: the all-zero box. Otherwise the union of the objects' boxes; the first failing
  // object's code. An assembly that holds an instance of itself gives 1001.
  ZvResultCode GetMinMaxBox(minmaxbox& box) const;

 private:
  uint32_t m_instanceCount;
  ZvStdString m_name;
  ZvStdVector<ZvGexaObject*> m_objects;
};

class ZvGexaAssemblyInstance : public ZvGexaObject {
 public:
  // Places `assembly` (counted in it) with an unset placement.
  explicit ZvGexaAssemblyInstance(ZvGexaAssembly* assembly);
  // Uncounts itself; the last instance deletes the assembly.
  ~ZvGexaAssemblyInstance() override;

  ZvGexaAssembly* GetAssembly() const { return m_assembly; }
  // The placement; unset (M_isrman) until the first Transform.
  const rmatrix* GetTransform() const { return &m_placement; }
  const ZvStdString& GetName() const { return m_assembly->GetName(); }
  ZvGexaObject* const* Begin() const { return m_assembly->Begin(); }
  ZvGexaObject* const* End() const { return m_assembly->End(); }

  ZvGexaObjectMajorType GetMajorType() const override { return kZvGexaMajorAssemblyInstance; }
  // Another instance of the same assembly with a copy of the placement and of the attributes;
  // the assembly and its objects are shared, never copied.
  ZvResultCode MakeCopy(ZvGexaAssemblyInstance*& copy) const;
  ZvResultCode MakeCopy(ZvGexaObject*& copy) const override;
  // The assembly's box moved by the placement.
  ZvResultCode GetMinMaxBox(minmaxbox& box) const override;
  // The first matrix becomes the placement; each later one acts after it (placement = M ·
  // placement).
  ZvResultCode Transform(const rmatrix* matrix) override;
  // A uniform scaling by `factor` about the origin, acting after the placement; 0 gives 1001.
  ZvResultCode Scale(double factor);

 private:
  ZvGexaAssembly* m_assembly;
  ZvGexaStack m_stack;  // the placement's storage
  rmatrix m_placement;
};

// One level of a walk down an instance tree on the calling thread: an assembly met again below
// itself (IsCycle) would make the walk endless. The levels live on the walk's stack frames, so
// the check allocates nothing.
class ZvGexaAssemblyPath {
 public:
  explicit ZvGexaAssemblyPath(const ZvGexaAssembly* assembly);
  ~ZvGexaAssemblyPath();
  ZvGexaAssemblyPath(const ZvGexaAssemblyPath&) = delete;
  ZvGexaAssemblyPath& operator=(const ZvGexaAssemblyPath&) = delete;

  // True when an outer level walks through the same assembly.
  bool IsCycle() const;

 private:
  const ZvGexaAssembly* m_assembly;
  ZvGexaAssemblyPath* m_outer;
};

// Receives the objects of a flattened instance tree. Nothing is deleted through this class.
class ZvGexaAssemblyEntityReceptacle {
 public:
  // True when the receptacle keeps what ReceiveEntity hands it; false when the caller deletes
  // each object after passing it.
  virtual bool KeepsEntities() = 0;
  // One flattened object. An object whose hand-over fails is deleted by the caller, so a
  // receptacle that keeps entities keeps one only when it answers 1000.
  virtual ZvResultCode ReceiveEntity(ZvGexaObject* object) = 0;
  // Bracket the objects of each instance, nested instances inside; 1000 here.
  virtual ZvResultCode StartAssembly(const ZvGexaAssemblyInstance* instance);
  virtual ZvResultCode EndAssembly(const ZvGexaAssemblyInstance* instance);

 protected:
  ZvGexaAssemblyEntityReceptacle() = default;
  ZvGexaAssemblyEntityReceptacle(const ZvGexaAssemblyEntityReceptacle&) = default;
  ZvGexaAssemblyEntityReceptacle& operator=(const ZvGexaAssemblyEntityReceptacle&) = default;
  ~ZvGexaAssemblyEntityReceptacle() = default;
};

// Hands every object below the instance, depth first, to the receptacle as a copy moved by the
// combined placements and carrying the merged attributes; each instance's objects are
// bracketed by StartAssembly and EndAssembly. The first failure ends the walk with its code;
// what was handed over stays. An assembly that holds an instance of itself, at any depth,
// gives 1001.
ZvResultCode DisassembleAssemblyInstance(const ZvGexaAssemblyInstance* instance,
                                         ZvGexaAssemblyEntityReceptacle& receptacle);
