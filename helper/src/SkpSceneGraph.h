// The tree walk over the model's entities.
#pragma once

#include "SkpSceneReader.h"

namespace pondrel {

// A point of a node's own coordinates in world coordinates.
SkpPoint SkpTransformPoint(const double transform[16], const SkpPoint& point);

class SkpTreeWalk {
 public:
  explicit SkpTreeWalk(SkpSceneReader& reader) : m_Reader(reader) {}

  int32_t ProcessEntities(sdk::ISkpEntities* entities, const std::string& name, SkpNode& node, int32_t depth,
                          int32_t instanceDepth, int32_t parentLayer, bool parentVisible);

 private:
  int32_t ProcessGroups(sdk::ISkpEntities* entities, SkpNode& node, int32_t depth, int32_t instanceDepth,
                        bool parentVisible);
  int32_t ProcessInstances(sdk::ISkpEntities* entities, SkpNode& node, int32_t depth, int32_t instanceDepth,
                           bool parentVisible);
  // Adds the node of a group or instance (whose inheritance entry the caller
  // pushed) and walks its entities into it.
  int32_t ProcessNested(const SkpNested& nested, const std::string& name, int32_t definition, SkpNode& parent,
                        int32_t depth, int32_t instanceDepth);
  // These return false when a strict SDK operation failed.
  bool ProcessPoints(sdk::ISkpEntities* entities, SkpNode& node, int32_t depth, bool parentVisible);
  bool ProcessEdges(sdk::ISkpEntities* entities, const std::string& name, SkpNode& node, int32_t depth,
                    int32_t parentLayer, bool parentVisible);
  int32_t ProcessFaces(sdk::ISkpEntities* entities, const std::string& name, SkpNode& node, int32_t depth,
                       int32_t parentLayer, bool parentVisible);

  SkpSceneReader& m_Reader;
};

}  // namespace pondrel
