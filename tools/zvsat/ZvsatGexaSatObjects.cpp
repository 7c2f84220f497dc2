#include "ZvsatGexaSatObjects.h"

#include "ZvGexaAssembly.h"
#include "ZvGexaBrep.h"
#include "ZvGexaCurve.h"
#include "ZvGexaImporterInterface.h"
#include "ZvGexaMesh.h"
#include "ZvGexaPoint.h"
#include "ZvGexaSatRead.h"
#include "ZvGexaStack.h"
#include "ZvGexaSurface.h"
#include "ZvGexaTrimmedSurface.h"
#include "ZvIdentifier.h"
#include "ZvMessageLogger.h"
#include "ZvOptions.h"

namespace {

// Keeps a copy of each object; the reader deletes its own after the pass.
class KeepingImporter : public ZvGexaImporterInterface {
 public:
  explicit KeepingImporter(ZvsatGexaSatContents& contents) : m_contents(contents) {}

  ZvResultCode PassTolerance(double tolerance) override {
    m_contents.tolerance = tolerance;
    m_contents.hasTolerance = true;
    return ZV_OK;
  }
  ZvResultCode PassPoint(const ZvAbstractIdentifier& id, const ZvGexaPoint* o) override {
    return Keep(id, o);
  }
  ZvResultCode PassCurve(const ZvAbstractIdentifier& id, const ZvGexaCurve* o) override {
    return Keep(id, o);
  }
  ZvResultCode PassSurface(const ZvAbstractIdentifier& id, const ZvGexaSurface* o) override {
    return Keep(id, o);
  }
  ZvResultCode PassTrimmedSurface(const ZvAbstractIdentifier& id,
                                  const ZvGexaTrimmedSurface* o) override {
    return Keep(id, o);
  }
  ZvResultCode PassBrep(const ZvAbstractIdentifier& id, const ZvGexaBrep* o) override {
    return Keep(id, o);
  }
  ZvResultCode PassNMTBrep(const ZvAbstractIdentifier& id, const ZvGexaNMTBrep* o) override {
    return Keep(id, o);
  }
  ZvResultCode PassMesh(const ZvAbstractIdentifier& id, const ZvGexaMesh* o) override {
    return Keep(id, o);
  }
  ZvResultCode PassAssemblyInstance(const ZvAbstractIdentifier& id,
                                    const ZvGexaAssemblyInstance* o) override {
    return Keep(id, o);
  }

 private:
  ZvResultCode Keep(const ZvAbstractIdentifier& id, const ZvGexaObject* object) {
    if (!object) return ZV_OK;
    ZvGexaObject* copy = nullptr;
    ZV_CHECK(object->MakeCopy(copy));
    ZvsatGexaSatObject entry;
    entry.object.reset(copy);
    const ZvStdString& name = id.GetName();
    if (name.IsOkay() == ZV_OK) entry.record.assign(name.begin(), name.end());
    m_contents.objects.push_back(std::move(entry));
    return ZV_OK;
  }

  ZvsatGexaSatContents& m_contents;
};

// Keeps the parts of a flattened assembly instance.
class PartKeeper : public ZvGexaAssemblyEntityReceptacle {
 public:
  explicit PartKeeper(std::vector<std::unique_ptr<ZvGexaObject>>& parts) : m_parts(parts) {}
  bool KeepsEntities() override { return true; }
  ZvResultCode ReceiveEntity(ZvGexaObject* object) override {
    m_parts.emplace_back(object);
    return ZV_OK;
  }

 private:
  std::vector<std::unique_ptr<ZvGexaObject>>& m_parts;
};

}  // namespace

ZvResultCode ZvsatGexaReadSatObjects(const std::string& path, const std::string& logName,
                                     ZvsatGexaSatContents& contents) {
  KeepingImporter importer(contents);
  ZvMessageLogger logger(logName.c_str(), false);
  ZvImportOptions options;
  return ZvGexaSatRead(ZvStdString(path.c_str()), nullptr, (*contents.stack)(), importer, logger,
                       options, nullptr);
}

ZvResultCode ZvsatGexaFlattenAssemblies(const ZvsatGexaSatContents& contents,
                                        ZvsatGexaFlatObjects& flat) {
  for (const ZvsatGexaSatObject& entry : contents.objects) {
    if (entry.object->GetMajorType() != kZvGexaMajorAssemblyInstance) {
      flat.objects.emplace_back(entry.record, entry.object.get());
      continue;
    }
    const size_t first = flat.parts.size();
    PartKeeper keeper(flat.parts);
    ZV_CHECK(DisassembleAssemblyInstance(
        static_cast<const ZvGexaAssemblyInstance*>(entry.object.get()), keeper));
    for (size_t i = first; i < flat.parts.size(); ++i)
      flat.objects.emplace_back(entry.record + " part " + std::to_string(i - first + 1),
                                flat.parts[i].get());
  }
  return ZV_OK;
}
