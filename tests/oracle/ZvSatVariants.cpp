#include "ZvSatVariants.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <utility>

#include "ZvSatFile.h"
#include "ZvSatStream.h"
#include "ZvSatGeometry.h"
#include "ZvSatCurveDefs.h"
#include "ZvSatIntcurveSubtypes.h"
#include "ZvSatTopology.h"
#include "ZvSatTransform.h"
#include "ZvsatRecordGeometry.h"

namespace {

template <class T>
T* As(ZvSatEntityBase* record, ZvSatTypeTag tag) {
  return record && record->CanSafelyCastToType(tag) ? static_cast<T*>(record) : nullptr;
}

std::vector<ZvSatEntityBase*> Records(ZvSatFile& file) {
  std::vector<ZvSatEntityBase*> records;
  for (const ZvSatData::Entry* e = file.BeginData(); e != file.EndData(); ++e)
    if (e->second) records.push_back(e->second);
  return records;
}

// ---- Placement ------------------------------------------------------------------------------

// A 3 by 3 matrix in SAT's row-vector convention: a point p maps to p R.
struct Rows {
  double m[3][3];
};

Rows Multiply(const Rows& a, const Rows& b) {
  Rows r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) r.m[i][j] += a.m[i][k] * b.m[k][j];
  return r;
}

// The rotation by `angle` about the unit axis (a, b, c), as rows.
Rows Rotation(double a, double b, double c, double angle) {
  const double n = std::sqrt(a * a + b * b + c * c);
  a /= n, b /= n, c /= n;
  const double co = std::cos(angle), si = std::sin(angle), t = 1 - co;
  // Column form R (p' = R p), transposed into rows.
  const double R[3][3] = {{t * a * a + co, t * a * b - si * c, t * a * c + si * b},
                          {t * a * b + si * c, t * b * b + co, t * b * c - si * a},
                          {t * a * c - si * b, t * b * c + si * a, t * c * c + co}};
  Rows r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r.m[i][j] = R[j][i];
  return r;
}

// The reflection in the plane through the origin with the normal (a, b, c): symmetric.
Rows Reflection(double a, double b, double c) {
  const double n = std::sqrt(a * a + b * b + c * c);
  const double v[3] = {a / n, b / n, c / n};
  Rows r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r.m[i][j] = (i == j ? 1.0 : 0.0) - 2 * v[i] * v[j];
  return r;
}

// Places every body by `rows` scaled by `scale` and then moved by `move`, after the transform it
// already has: p -> (p R0 s0 + t0) R s + move.
std::string PlaceBodies(ZvSatFile& file, const Rows& rows, double scale, const double move[3],
                        bool reflect) {
  std::vector<ZvSatEntityBody*> bodies;
  for (ZvSatEntityBase* r : Records(file))
    if (ZvSatEntityBody* body = As<ZvSatEntityBody>(r, kZvSatTagEntityBody)) bodies.push_back(body);
  if (bodies.empty()) return "no body";
  for (ZvSatEntityBody* body : bodies) {
    ZvSatTransf old;
    const ZvSatEntityBase* existing =
        body->m_transform >= 0 && file.EntityPresent(body->m_transform)
            ? file.GetEntity(body->m_transform)
            : nullptr;
    if (existing && existing->CanSafelyCastToType(kZvSatTagEntityTransform)) {
      old = static_cast<const ZvSatEntityTransform*>(existing)->m_transf;
    } else if (body->m_transform >= 0) {
      return "a body's transform cannot be read";
    } else {
      old.m_matrix.m_rows[0] = {1, 0, 0};
      old.m_matrix.m_rows[1] = {0, 1, 0};
      old.m_matrix.m_rows[2] = {0, 0, 1};
    }
    Rows r0{};
    for (int i = 0; i < 3; ++i) {
      r0.m[i][0] = old.m_matrix.m_rows[i].x;
      r0.m[i][1] = old.m_matrix.m_rows[i].y;
      r0.m[i][2] = old.m_matrix.m_rows[i].z;
    }
    const Rows r = Multiply(r0, rows);
    const double t0[3] = {old.m_translation.x, old.m_translation.y, old.m_translation.z};
    double t[3];
    for (int j = 0; j < 3; ++j) {
      t[j] = move[j];
      for (int k = 0; k < 3; ++k) t[j] += t0[k] * rows.m[k][j] * scale;
    }
    ZvSatEntityTransform* made = new ZvSatEntityTransform();
    ZvSatTransf& transf = made->m_transf;
    for (int i = 0; i < 3; ++i) transf.m_matrix.m_rows[i] = {r.m[i][0], r.m[i][1], r.m[i][2]};
    transf.m_translation = {t[0], t[1], t[2]};
    transf.m_scale = old.m_scale * scale;
    transf.m_rotate = true;
    transf.m_reflect = old.m_reflect != reflect;
    transf.m_shear = old.m_shear;
    int index = -1;
    if (file.AddEntity(made, index) != 1000) {
      delete made;
      return "the transform cannot be added";
    }
    body->m_transform = index;
  }
  // A header that counts the records counts the new ones too.
  ZvSatHeader& header = file.GetHeader();
  if (header.m_recordCount > 0) header.m_recordCount = static_cast<int32_t>(file.GetNumberEntities());
  return "";
}

// ---- Senses ---------------------------------------------------------------------------------

// Coedges that carry a parameter-space curve: where turning a surface or an edge would need the
// curve turned too, the variant leaves that face or edge as it is.
std::set<int> CoedgesWithPcurves(ZvSatFile& file, std::map<int, std::vector<int>>* byEdge) {
  std::set<int> with;
  for (const ZvSatData::Entry* e = file.BeginData(); e != file.EndData(); ++e) {
    const ZvSatEntityCoedge* coedge = As<ZvSatEntityCoedge>(e->second, kZvSatTagEntityCoedge);
    if (!coedge) continue;
    if (coedge->m_pcurve >= 0) with.insert(static_cast<int>(e->first));
    if (byEdge) (*byEdge)[coedge->m_edge].push_back(static_cast<int>(e->first));
  }
  return with;
}

// Turns a surface's normal keeping its points and, where the form allows, its parameters: true
// when turned. `parametersKept` says whether the (u, v) of every point stays the same.
bool ReverseSurface(ZvSatEntityBase* record, bool& parametersKept) {
  parametersKept = true;
  if (ZvSatEntityPlane* plane = As<ZvSatEntityPlane>(record, kZvSatTagEntityPlane)) {
    ZvSatSurfacePlane& p = plane->m_definition;
    p.normal = {-p.normal.x, -p.normal.y, -p.normal.z};
    p.reverseV = !p.reverseV;  // v = normal x u turns with the normal: the parameters stay
    return true;
  }
  if (ZvSatEntitySpline* spline = As<ZvSatEntitySpline>(record, kZvSatTagEntitySpline)) {
    spline->m_definition.reversed = !spline->m_definition.reversed;
    return true;
  }
  parametersKept = false;
  if (ZvSatEntitySphere* sphere = As<ZvSatEntitySphere>(record, kZvSatTagEntitySphere)) {
    sphere->m_definition.radius = -sphere->m_definition.radius;
    return true;
  }
  if (ZvSatEntityTorus* torus = As<ZvSatEntityTorus>(record, kZvSatTagEntityTorus)) {
    torus->m_definition.minorRadius = -torus->m_definition.minorRadius;
    return true;
  }
  if (ZvSatEntityCone* cone = As<ZvSatEntityCone>(record, kZvSatTagEntityCone)) {
    // The half angle turned by pi: the same cone, its normal towards the other side.
    cone->m_definition.sineAngle = -cone->m_definition.sineAngle;
    cone->m_definition.cosineAngle = -cone->m_definition.cosineAngle;
    return true;
  }
  return false;
}

std::string ReverseFaces(ZvSatFile& file) {
  const std::set<int> withPcurves = CoedgesWithPcurves(file, nullptr);
  // Faces by surface: a surface is turned once, with every face on it.
  std::map<int, std::vector<ZvSatEntityFace*>> faces;
  std::set<int> keep;  // surfaces that must stay: a face on them has parameter-space curves
  for (ZvSatEntityBase* r : Records(file)) {
    ZvSatEntityFace* face = As<ZvSatEntityFace>(r, kZvSatTagEntityFace);
    if (!face || face->m_surface < 0) continue;
    faces[face->m_surface].push_back(face);
    const ZvSatEntityLoop* loop = face->m_loop >= 0 && file.EntityPresent(face->m_loop)
                                      ? ZvSatEntityLoop::Get(file, face->m_loop)
                                      : nullptr;
    for (std::set<int> seen; loop && seen.insert(face->m_loop).second;) {
      int c = loop->m_coedge;
      for (std::set<int> ring; c >= 0 && ring.insert(c).second;) {
        if (withPcurves.count(c)) keep.insert(face->m_surface);
        const ZvSatEntityCoedge* coedge =
            file.EntityPresent(c) ? ZvSatEntityCoedge::Get(file, c) : nullptr;
        c = coedge ? coedge->m_next : -1;
      }
      const int next = loop->m_next;
      loop = next >= 0 && file.EntityPresent(next) && !seen.count(next)
                 ? ZvSatEntityLoop::Get(file, next)
                 : nullptr;
      if (loop) seen.insert(next);
    }
  }
  unsigned turned = 0;
  for (auto& [surface, list] : faces) {
    if (!file.EntityPresent(surface)) continue;
    ZvSatEntityBase* record = file.GetEntity(surface);
    bool parametersKept = true;
    if (keep.count(surface)) {
      // Only a form whose parameters stay may be turned under parameter-space curves.
      ZvSatEntityBase* probe = nullptr;
      if (record->MakeCopy(probe) != 1000 || !probe) continue;
      const bool turns = ReverseSurface(probe, parametersKept);
      delete probe;
      if (!turns || !parametersKept) continue;
    }
    if (!ReverseSurface(record, parametersKept)) continue;
    for (ZvSatEntityFace* face : list) face->m_reversed = !face->m_reversed;
    ++turned;
  }
  return turned ? "" : "no face whose surface can be turned";
}

std::string ReverseEdges(ZvSatFile& file) {
  std::map<int, std::vector<int>> byEdge;
  const std::set<int> withPcurves = CoedgesWithPcurves(file, &byEdge);
  unsigned turned = 0;
  for (const ZvSatData::Entry* e = file.BeginData(); e != file.EndData(); ++e) {
    ZvSatEntityEdge* edge = As<ZvSatEntityEdge>(e->second, kZvSatTagEntityEdge);
    if (!edge) continue;
    const std::vector<int>& coedges = byEdge[static_cast<int>(e->first)];
    if (coedges.empty()) continue;
    bool pcurves = false;
    for (int c : coedges) pcurves = pcurves || withPcurves.count(c) != 0;
    if (pcurves) continue;
    // The same stretch of the curve, run the other way: the edge's parameters are those of its
    // own direction, the negated curve parameters.
    std::swap(edge->m_startVertex, edge->m_endVertex);
    const double start = edge->m_startParameter;
    edge->m_startParameter = -edge->m_endParameter;
    edge->m_endParameter = -start;
    edge->m_reversed = !edge->m_reversed;
    for (int c : coedges) {
      ZvSatEntityCoedge* coedge = As<ZvSatEntityCoedge>(file.GetEntity(c), kZvSatTagEntityCoedge);
      coedge->SetReversed(!coedge->m_reversed);
    }
    ++turned;
  }
  return turned ? "" : "no edge without parameter-space curves";
}

// ---- Intcurves ------------------------------------------------------------------------------

// The intcurve records of the file with their definitions.
std::map<int, ZvSatCurveIntcurve*> Intcurves(ZvSatFile& file) {
  std::map<int, ZvSatCurveIntcurve*> found;
  for (const ZvSatData::Entry* e = file.BeginData(); e != file.EndData(); ++e)
    if (ZvSatEntityIntcurve* r = As<ZvSatEntityIntcurve>(e->second, kZvSatTagEntityIntcurve))
      found[static_cast<int>(e->first)] = &r->m_definition;
  return found;
}

ZvSatInterval Turned(const ZvSatInterval& r) {
  ZvSatInterval t;
  t.lowBounded = r.highBounded;
  t.low = -r.high;
  t.highBounded = r.lowBounded;
  t.high = -r.low;
  return t;
}

std::string BoundIntcurves(ZvSatFile& file) {
  if (file.GetVersion() < 107) return "intcurves carry no range below version 107";
  // A procedural spline surface may share an intcurve's subtype, which a bound would change.
  for (ZvSatEntityBase* r : Records(file)) {
    const ZvSatEntitySpline* spline = As<ZvSatEntitySpline>(r, kZvSatTagEntitySpline);
    if (spline && spline->m_definition.subtype &&
        !spline->m_definition.subtype->CanSafelyCastToType(kZvSatTagSubtypeExactsur))
      return "a spline surface that is not an exact one may share an intcurve's curve";
  }
  std::set<const ZvSatSubtype*> bound;
  for (auto& [index, curve] : Intcurves(file)) {
    ZvSatSubtype* subtype = curve->subtype;
    if (!subtype || !subtype->CanSafelyCastToType(kZvSatTagSubtypeIntcur)) continue;
    ZvSatSubtypeIntcur* data = static_cast<ZvSatSubtypeIntcur*>(subtype);
    const ZvSatBSplineCurve* block = data->m_fullCurve.get();
    if (!data->HasFullForm(file.GetVersion()) || !block || block->m_knots.size() < 2) continue;
    const size_t knots = block->m_knots.size();
    const double first = block->m_knots[0].first;
    const double last = block->m_knots[knots - 1].first;
    // So far in that its ends move by 1e-5, as 1e-6 of parameter moves a curve of speed 10: its
    // speed at each end from its end poles.
    const uint32_t per = block->GetValuesPerPoint();
    const size_t poles = block->m_controlValues.size() / per;
    if (poles < 2) continue;
    const auto pole = [&](size_t i) {
      const double* v = &block->m_controlValues[static_cast<uint32_t>(i * per)];
      return ZvsatVec{v[0], v[1], v[2]};
    };
    const auto inside = [&](size_t a, size_t b, double span) {
      const double speed = block->m_degree * Length(pole(b) - pole(a)) / span;
      return std::min(1e-3 * (last - first), speed > 0 ? 1e-5 / speed : 1e-6);
    };
    ZvSatInterval range = data->m_range;
    const double low = first + inside(0, 1, block->m_knots[1].first - first);
    const double high = last - inside(poles - 2, poles - 1, last - block->m_knots[knots - 2].first);
    range.low = range.lowBounded ? std::max(range.low, low) : low;
    range.high = range.highBounded ? std::min(range.high, high) : high;
    range.lowBounded = range.highBounded = true;
    if (!(range.low < range.high)) continue;
    if (bound.insert(subtype).second) data->m_range = range;
    curve->range = curve->reversed ? Turned(data->m_range) : data->m_range;
  }
  return bound.empty() ? "no intcurve with a B-spline of its own" : "";
}

std::string ReverseIntcurves(ZvSatFile& file) {
  std::map<int, ZvSatCurveIntcurve*> curves = Intcurves(file);
  if (curves.empty()) return "no intcurve";
  for (auto& [index, curve] : curves) {
    curve->reversed = !curve->reversed;
    curve->range = Turned(curve->range);
  }
  for (ZvSatEntityBase* r : Records(file)) {
    if (ZvSatEntityEdge* edge = As<ZvSatEntityEdge>(r, kZvSatTagEntityEdge)) {
      if (curves.count(edge->m_curve)) edge->m_reversed = !edge->m_reversed;
    } else if (ZvSatEntityPcurve* pcurve = As<ZvSatEntityPcurve>(r, kZvSatTagEntityPcurve)) {
      if (pcurve->m_form != 0 && curves.count(pcurve->m_reference)) pcurve->m_form = -pcurve->m_form;
    }
  }
  return "";
}

// ---- Records --------------------------------------------------------------------------------

std::string Renumber(ZvSatFile& file) {
  std::vector<int> indices;
  for (const ZvSatData::Entry* e = file.BeginData(); e != file.EndData(); ++e)
    indices.push_back(static_cast<int>(e->first));
  if (indices.size() < 2) return "fewer than two records";
  std::vector<int> shuffled = indices;
  std::mt19937 random(47);
  std::shuffle(shuffled.begin(), shuffled.end(), random);
  ZvSatRenumberer renumberer;
  for (size_t i = 0; i < indices.size(); ++i)
    if (renumberer.EstablishMap(indices[i], shuffled[i]) != 1000) return "cannot map an index";
  if (file.RenumberData(renumberer) != 1000) return "the records cannot be renumbered";
  return "";
}

bool ReadText(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream all;
  all << in.rdbuf();
  text = all.str();
  return true;
}

// Shuffles the records of a written file (each starts a line with "-", its index and its word),
// unless a subtype is referred to by number: those references count in the order of the text.
std::string ShuffleRecords(const std::string& path) {
  std::string text;
  if (!ReadText(path, text)) return "the written file cannot be read";
  std::vector<std::string> lines;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    end = end == std::string::npos ? text.size() : end + 1;
    lines.push_back(text.substr(at, end - at));
    at = end;
  }
  // "-" and the index, a blank and the type word (the header's units line may start "-1 ").
  auto starts = [](const std::string& line) {
    size_t at = 1;
    while (at < line.size() && std::isdigit(static_cast<unsigned char>(line[at]))) ++at;
    return line.size() > at + 1 && line[0] == '-' && at > 1 && line[at] == ' ' &&
           std::isalpha(static_cast<unsigned char>(line[at + 1]));
  };
  std::string head, tail;
  std::vector<std::string> records;
  for (const std::string& line : lines) {
    if (line.find("ref ") != std::string::npos) return "";  // kept in order
    if (starts(line)) {
      records.push_back(line);
    } else if (records.empty()) {
      head += line;
    } else if (line.compare(0, 4, "End-") == 0 || !tail.empty()) {
      tail += line;
    } else {
      records.back() += line;
    }
  }
  std::mt19937 random(43);
  std::shuffle(records.begin(), records.end(), random);
  std::string out = head;
  for (const std::string& r : records) out += r;
  out += tail;
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << out;
  return file ? "" : "the shuffled file cannot be written";
}


// ---- Seams and poles ------------------------------------------------------------------------

ZvsatVec Vec(const ZvSatPosition& p) { return {p.x, p.y, p.z}; }
ZvsatVec Vec(const ZvSatVector& p) { return {p.x, p.y, p.z}; }
ZvsatVec Vec(const ZvSatUnitVector& p) { return {p.x, p.y, p.z}; }
ZvSatUnitVector UnitOf(const ZvsatVec& v) { return {v.x, v.y, v.z}; }

constexpr double kDegree = 3.14159265358979323846 / 180.0;

// v turned by `angle` (radians) about the axis.
ZvsatVec Turn(const ZvsatVec& v, const ZvsatVec& axis, double angle) {
  const ZvsatVec k = Unit(axis);
  const double c = std::cos(angle), s = std::sin(angle);
  return c * v + s * Cross(k, v) + (1 - c) * Dot(k, v) * k;
}

// The unit part of v across the unit axis; a unit vector across it when v has none.
ZvsatVec Across(const ZvsatVec& v, const ZvsatVec& axis) {
  ZvsatVec w = v - Dot(v, axis) * axis;
  if (Length(w) < 1e-9 * Length(v) || !(Length(w) > 0)) {
    w = Cross(axis, std::fabs(axis.x) < 0.9 ? ZvsatVec{1, 0, 0} : ZvsatVec{0, 1, 0});
  }
  return Unit(w);
}

bool Unbounded(const ZvSatInterval& r) { return !r.lowBounded && !r.highBounded; }

// Where a periodic surface record starts its angle: its centre, axis (the cone's and torus's
// axis, the sphere's pole) and the unit reference direction across the axis; `size` is its
// radius. Writing the frame back changes only the reference (and for a sphere the pole).
struct SeamFrame {
  ZvSatEntityBase* record = nullptr;
  int index = -1;
  ZvsatVec centre, axis, reference;
  double size = 0;
  bool sphere = false;

  // The angle of p about the axis from the reference, and its distance from the axis.
  double AngleOf(const ZvsatVec& p, double& offAxis) const {
    const ZvsatVec d = p - centre;
    const ZvsatVec across = d - Dot(d, axis) * axis;
    offAxis = Length(across);
    return std::atan2(Dot(across, Cross(axis, reference)), Dot(across, reference));
  }

  void Write() const {
    if (auto* cone = As<ZvSatEntityCone>(record, kZvSatTagEntityCone)) {
      const double a = Length(Vec(cone->m_definition.base.majorAxis));
      const ZvsatVec m = a * reference;
      cone->m_definition.base.majorAxis = {m.x, m.y, m.z};
    } else if (auto* sphere = As<ZvSatEntitySphere>(record, kZvSatTagEntitySphere)) {
      sphere->m_definition.uvOrigin = UnitOf(reference);
      sphere->m_definition.poleDirection = UnitOf(axis);
    } else if (auto* torus = As<ZvSatEntityTorus>(record, kZvSatTagEntityTorus)) {
      torus->m_definition.uvOrigin = UnitOf(reference);
    }
  }
};

// The frame of a cone, sphere or torus record whose seam can move without changing its points:
// false for other records, an elliptic cone (its reference is its major axis) and a record
// whose ranges are bounded (they count from the seam).
bool FrameOf(ZvSatEntityBase* record, int index, SeamFrame& f) {
  f = SeamFrame();
  f.record = record;
  f.index = index;
  if (auto* cone = As<ZvSatEntityCone>(record, kZvSatTagEntityCone)) {
    const ZvSatSurfaceCone& c = cone->m_definition;
    const ZvsatVec major = Vec(c.base.majorAxis);
    if (std::fabs(c.base.radiusRatio - 1.0) > 1e-12 || !Unbounded(c.base.range) ||
        !Unbounded(c.uRange) || !Unbounded(c.vRange) || !(Length(major) > 0))
      return false;
    f.centre = Vec(c.base.centre);
    f.axis = Unit(Vec(c.base.normal));
    f.reference = Across(major, f.axis);
    f.size = Length(major);
  } else if (auto* sphere = As<ZvSatEntitySphere>(record, kZvSatTagEntitySphere)) {
    const ZvSatSurfaceSphere& s = sphere->m_definition;
    if (!Unbounded(s.uRange) || !Unbounded(s.vRange)) return false;
    f.centre = Vec(s.centre);
    f.axis = Unit(Vec(s.poleDirection));
    f.reference = Across(Vec(s.uvOrigin), f.axis);
    f.size = std::fabs(s.radius);
    f.sphere = true;
  } else if (auto* torus = As<ZvSatEntityTorus>(record, kZvSatTagEntityTorus)) {
    const ZvSatSurfaceTorus& t = torus->m_definition;
    if (!Unbounded(t.uRange) || !Unbounded(t.vRange)) return false;
    f.centre = Vec(t.centre);
    f.axis = Unit(Vec(t.normal));
    f.reference = Across(Vec(t.uvOrigin), f.axis);
    f.size = std::fabs(t.majorRadius) + std::fabs(t.minorRadius);
  } else {
    return false;
  }
  return Length(f.axis) > 0 && f.size > 0 && std::isfinite(f.size);
}

bool HasPcurves(ZvSatFile& file) {
  for (ZvSatEntityBase* r : Records(file)) {
    if (r->CanSafelyCastToType(kZvSatTagEntityPcurve)) return true;
    const ZvSatEntityCoedge* coedge = As<ZvSatEntityCoedge>(r, kZvSatTagEntityCoedge);
    if (coedge && coedge->m_pcurve >= 0) return true;
  }
  return false;
}

// The edges of a face, loop by loop in coedge order (each once).
std::vector<const ZvSatEntityEdge*> FaceEdges(ZvSatFile& file, const ZvSatEntityFace& face) {
  std::vector<const ZvSatEntityEdge*> edges;
  std::set<int> loops, seen;
  for (int l = face.m_loop; l >= 0 && file.EntityPresent(l) && loops.insert(l).second;) {
    const ZvSatEntityLoop* loop = ZvSatEntityLoop::Get(file, l);
    if (!loop) break;
    std::set<int> ring;
    for (int c = loop->m_coedge; c >= 0 && file.EntityPresent(c) && ring.insert(c).second;) {
      const ZvSatEntityCoedge* coedge = ZvSatEntityCoedge::Get(file, c);
      if (!coedge) break;
      const int e = coedge->m_edge;
      if (e >= 0 && file.EntityPresent(e) && seen.insert(e).second)
        if (const ZvSatEntityEdge* edge = ZvSatEntityEdge::Get(file, e)) edges.push_back(edge);
      c = coedge->m_next;
    }
    l = loop->m_next;
  }
  return edges;
}

bool PointOf(ZvSatFile& file, int vertexIndex, ZvsatVec& p) {
  if (vertexIndex < 0 || !file.EntityPresent(vertexIndex)) return false;
  const ZvSatEntityVertex* vertex = ZvSatEntityVertex::Get(file, vertexIndex);
  if (!vertex || vertex->m_point < 0 || !file.EntityPresent(vertex->m_point)) return false;
  const ZvSatEntityPoint* point = ZvSatEntityPoint::Get(file, vertex->m_point);
  if (!point) return false;
  p = Vec(point->m_position);
  return Finite(p);
}

// The curve of an edge and the stretch of its parameter from the edge's start to its end, in
// the edge's own direction (a closed edge once round).
bool EdgeStretch(ZvSatFile& file, const ZvSatEntityEdge& edge, ZvsatRecordCurve& curve,
                 double& t0, double& t1) {
  ZvsatVec a, b;
  if (edge.m_curve < 0 || !PointOf(file, edge.m_startVertex, a) ||
      !PointOf(file, edge.m_endVertex, b))
    return false;
  if (!curve.Make(file, edge.m_curve, ZvsatPlacement())) return false;
  if (!(curve.Foot(a, t0) <= 1e-6 * (1 + Length(a))) ||
      !(curve.Foot(b, t1) <= 1e-6 * (1 + Length(b))))
    return false;
  const double first = curve.First(), last = curve.Last();
  const bool closed = edge.m_startVertex == edge.m_endVertex || Gap(a, b) <= 1e-9 * (1 + Length(a));
  if (curve.Periodic() && std::isfinite(first) && std::isfinite(last)) {
    const double period = last - first;
    if (closed) {
      t1 = t0 + (edge.m_reversed ? -period : period);
    } else if (!edge.m_reversed && t1 < t0) {
      t1 += period;
    } else if (edge.m_reversed && t1 > t0) {
      t1 -= period;
    }
  } else if (closed) {
    return false;
  }
  return true;
}

// The point in the middle of an edge, along its curve in its own direction, and two points a
// little before and after it.
bool MiddleOf(ZvSatFile& file, const ZvSatEntityEdge& edge, ZvsatVec& middle,
              ZvsatVec* around = nullptr) {
  ZvsatRecordCurve curve;
  double t0 = 0, t1 = 0;
  if (!EdgeStretch(file, edge, curve, t0, t1)) return false;
  middle = curve.At(0.5 * (t0 + t1));
  if (around) {
    around[0] = curve.At(0.5 * (t0 + t1) - 1e-3 * (t1 - t0));
    around[1] = curve.At(0.5 * (t0 + t1) + 1e-3 * (t1 - t0));
  }
  return Finite(middle);
}

// The point of an edge at the fraction of its way along its curve, in its own direction, and the
// curve's direction there.
bool PointAlong(ZvSatFile& file, const ZvSatEntityEdge& edge, double fraction, ZvsatVec& at,
                ZvsatVec& tangent) {
  ZvsatRecordCurve curve;
  double t0 = 0, t1 = 0;
  if (!EdgeStretch(file, edge, curve, t0, t1)) return false;
  const double t = t0 + fraction * (t1 - t0), h = 1e-4 * (t1 - t0);
  at = curve.At(t);
  tangent = curve.At(t + h) - curve.At(t - h);
  return Finite(at) && Finite(tangent) && Length(tangent) > 0;
}

// The angle a to b the shortest way round.
double Apart(double a, double b) {
  const double twoPi = 2 * 3.14159265358979323846;
  double d = std::fmod(b - a, twoPi);
  if (d > twoPi / 2) d -= twoPi;
  if (d < -twoPi / 2) d += twoPi;
  return std::fabs(d);
}

// The rotation number `frame` of a spread of `kZvSatFrameTurns`: about the frame's point of a
// Fibonacci spiral over the sphere (from near +z to near -z), by an angle that steps by the
// golden angle through 10 to 180 degrees, so that poles and seams land anywhere, near a face's
// vertices and edges as well as far from them.
ZvsatVec FrameTurn(int frame, const ZvsatVec& v) {
  const double golden = 180.0 * (3.0 - std::sqrt(5.0));  // degrees
  const double z = 1.0 - (2.0 * frame + 1.0) / kZvSatFrameTurns;
  const double r = std::sqrt(std::fmax(0.0, 1.0 - z * z));
  const ZvsatVec axis{r * std::cos(frame * golden * kDegree), r * std::sin(frame * golden * kDegree), z};
  return Turn(v, axis, (10.0 + std::fmod(frame * golden, 170.0)) * kDegree);
}

// Where rotation number `frame` puts a sphere's pole beside an edge. The angles cycle through
// 1e-5 to 1 degree; the first eight rotations put the pole on the left, the next eight on the
// right, the last eight the south pole on either side in turn; the points along the edges and
// the seams' turns step by the golden ratio.
ZvSatPoleBesideEdge PoleBesideEdge(int frame) {
  static const double kAngles[] = {1e-5, 1e-3, 0.01, 0.05, 0.1, 0.2, 0.5, 1.0};
  const int block = frame / 8, j = frame % 8;
  const double golden = 0.5 * (std::sqrt(5.0) - 1.0);
  ZvSatPoleBesideEdge b;
  b.angle = kAngles[j];
  b.side = block == 0 ? 1.0 : block == 1 ? -1.0 : (j % 2 ? 1.0 : -1.0);
  b.fraction = 0.05 + 0.9 * std::fmod(0.5 + frame * golden, 1.0);
  b.south = block == 2;
  b.seamTurn = 10.0 + std::fmod(frame * 360.0 * (1.0 - golden), 340.0);
  b.edge = 7 * frame;
  return b;
}

// Turns the sphere's frame to put its pole beside an edge of the face as `b` says: false, with
// nothing changed, where the face has no edge whose point can be found.
bool PutPoleBesideEdge(ZvSatFile& file, SeamFrame& f, const ZvSatEntityFace* face,
                       const ZvSatPoleBesideEdge& b) {
  std::vector<const ZvSatEntityEdge*> edges;
  if (face) edges = FaceEdges(file, *face);
  ZvsatVec at, tangent;
  bool placed = false;
  for (size_t n = 0; n < edges.size() && !placed; ++n) {
    const ZvSatEntityEdge* edge = edges[(static_cast<size_t>(b.edge) + n) % edges.size()];
    placed = PointAlong(file, *edge, b.fraction, at, tangent);
  }
  if (!placed) return false;
  const ZvsatVec d = Unit(at - f.centre);
  const ZvsatVec across = Unit(Cross(d, tangent));
  const double off = b.angle * kDegree;
  ZvsatVec pole = Unit(std::cos(off) * d + std::sin(off) * b.side * across);
  if (b.south) pole = -1.0 * pole;
  // The least rotation taking the pole there, then a turn about the new pole.
  const ZvsatVec hinge = Cross(f.axis, pole);
  const double tilt = std::atan2(Length(hinge), Dot(f.axis, pole));
  ZvsatVec reference = Length(hinge) > 1e-12 ? Turn(f.reference, hinge, tilt) : f.reference;
  reference = Turn(Across(reference, pole), pole, b.seamTurn * kDegree);
  f.axis = pole;
  f.reference = Across(reference, pole);
  f.Write();
  return true;
}

// The plain coedges' parameter-space curves left out, as a writer may leave them (they would
// no longer fit a surface whose seam turns): false, with nothing changed, where a tolerant
// coedge has one (its curve is made from it).
bool DropPcurves(ZvSatFile& file) {
  std::vector<ZvSatEntityCoedge*> coedges;
  for (ZvSatEntityBase* r : Records(file)) {
    ZvSatEntityCoedge* coedge = const_cast<ZvSatEntityCoedge*>(As<ZvSatEntityCoedge>(r, kZvSatTagEntityCoedge));
    if (!coedge || coedge->m_pcurve < 0) continue;
    if (r->CanSafelyCastToType(kZvSatTagEntityTCoedge)) return false;
    coedges.push_back(coedge);
  }
  for (ZvSatEntityCoedge* coedge : coedges) coedge->m_pcurve = -1;
  return true;
}

std::string TurnSeams(ZvSatFile& file, ZvSatVariantKind kind, double angle, int frame,
                      const std::function<ZvSatPoleBesideEdge(int)>* where = nullptr) {
  // Beside a knot the file's own B-spline edges are what matters: its pcurves are left out.
  if (HasPcurves(file)) {
    if (kind != ZvSatVariantKind::kSeamBesideKnot && kind != ZvSatVariantKind::kSeamsBesideVertices)
      return "the file has parameter-space curves";
    if (!DropPcurves(file)) return "the file has tolerant coedges with parameter-space curves";
  }
  std::map<int, std::vector<const ZvSatEntityFace*>> faces;
  for (ZvSatEntityBase* r : Records(file))
    if (const ZvSatEntityFace* face = As<ZvSatEntityFace>(r, kZvSatTagEntityFace))
      if (face->m_surface >= 0) faces[face->m_surface].push_back(face);
  unsigned turned = 0, frames = 0;
  for (const ZvSatData::Entry* e = file.BeginData(); e != file.EndData(); ++e) {
    SeamFrame f;
    if (!e->second || !FrameOf(e->second, static_cast<int>(e->first), f)) continue;
    const bool spheresOnly = kind == ZvSatVariantKind::kPolesTurned ||
                             kind == ZvSatVariantKind::kFramesTurned ||
                             kind == ZvSatVariantKind::kPolesBesideEdges;
    if (spheresOnly && !f.sphere) continue;
    ++frames;
    const std::vector<const ZvSatEntityFace*>& on = faces[f.index];
    double by = 0;
    bool found = false;
    switch (kind) {
      case ZvSatVariantKind::kSeamsTurned: {
        // Angle 0: the records in turn by 300, 137, 200 and 90 degrees.
        static const double kTurns[] = {300, 137, 200, 90};
        by = (angle != 0 ? angle : kTurns[(frames - 1) % 4]) * kDegree;
        found = true;
        break;
      }
      case ZvSatVariantKind::kSeamAtVertex:
        // The first vertex off the axis (and off a sphere's poles) that the seam misses.
        for (size_t i = 0; i < on.size() && !found; ++i)
          for (const ZvSatEntityEdge* edge : FaceEdges(file, *on[i])) {
            ZvsatVec p;
            double off = 0;
            if (found || !PointOf(file, edge->m_startVertex, p)) continue;
            const double a = f.AngleOf(p, off);
            if (off > 1e-3 * f.size && std::fabs(a) > 1e-6) by = a, found = true;
          }
        break;
      case ZvSatVariantKind::kSeamsBesideVertices: {
        // The vertices of the faces on the surface off its axis (and off a sphere's poles), each
        // once; the spread takes every record's own one.
        std::vector<std::pair<double, int>> vertices;
        std::set<int> seen;
        for (const ZvSatEntityFace* face : on)
          for (const ZvSatEntityEdge* edge : FaceEdges(file, *face))
            for (int v : {edge->m_startVertex, edge->m_endVertex}) {
              ZvsatVec p;
              double off = 0;
              if (!seen.insert(v).second || !PointOf(file, v, p)) continue;
              const double a = f.AngleOf(p, off);
              if (off > (f.sphere ? 0.1 : 1e-3) * f.size) vertices.push_back({a, v});
            }
        if (vertices.empty()) break;
        const size_t pick = (static_cast<size_t>(frame) * 5 + frames - 1) % vertices.size();
        by = vertices[pick].first + angle * kDegree;
        found = true;
        break;
      }
      case ZvSatVariantKind::kSeamMidEdge:
        // The first edge that crosses the angle at its middle (not along the seam's direction,
        // nor touching it there): a closed circle about the axis, or an edge whose ends lie
        // elsewhere.
        for (size_t i = 0; i < on.size() && !found; ++i)
          for (const ZvSatEntityEdge* edge : FaceEdges(file, *on[i])) {
            ZvsatVec a, b, m, around[2];
            double offA = 0, offB = 0, offM = 0, off = 0;
            if (found || !PointOf(file, edge->m_startVertex, a) ||
                !PointOf(file, edge->m_endVertex, b) || !MiddleOf(file, *edge, m, around))
              continue;
            const double at = f.AngleOf(m, offM);
            const double sa = f.AngleOf(a, offA), sb = f.AngleOf(b, offB);
            const double before = f.AngleOf(around[0], off), after = f.AngleOf(around[1], off);
            auto signed_ = [](double x, double y) {
              return std::remainder(y - x, 2 * 3.14159265358979323846);
            };
            const bool crosses = signed_(at, before) * signed_(at, after) < 0.0;
            if (offM > 1e-3 * f.size && crosses && (offA <= 1e-3 * f.size || Apart(at, sa) > 1e-3) &&
                (offB <= 1e-3 * f.size || Apart(at, sb) > 1e-3) && std::fabs(at) > 1e-6)
              by = at, found = true;
          }
        break;
      case ZvSatVariantKind::kSeamBesideKnot:
        // The first B-spline edge with an inner knot inside it that it crosses the seam's
        // direction at (not along it), off the axis: the seam through its point a hair beside
        // the knot nearest its middle.
        for (size_t i = 0; i < on.size() && !found; ++i)
          for (const ZvSatEntityEdge* edge : FaceEdges(file, *on[i])) {
            ZvsatRecordCurve curve;
            ZvsatVec a, b;
            double t0 = 0, t1 = 0;
            if (found || edge->m_curve < 0 || !PointOf(file, edge->m_startVertex, a) ||
                !PointOf(file, edge->m_endVertex, b) ||
                !curve.Make(file, edge->m_curve, ZvsatPlacement()) ||
                !(curve.Foot(a, t0) <= 1e-6 * (1 + Length(a))) ||
                !(curve.Foot(b, t1) <= 1e-6 * (1 + Length(b))))
              continue;
            const double lo = std::fmin(t0, t1), hi = std::fmax(t0, t1), span = hi - lo;
            double knot = 0, nearest = HUGE_VAL;
            for (double k : curve.Breaks())
              if (k > lo + 1e-3 * span && k < hi - 1e-3 * span &&
                  std::fabs(k - 0.5 * (lo + hi)) < nearest)
                knot = k, nearest = std::fabs(k - 0.5 * (lo + hi));
            if (!std::isfinite(nearest)) continue;
            // Before and after in the edge's own direction.
            const double along = (t1 >= t0) != edge->m_reversed ? 1.0 : -1.0;
            const double t = knot + (angle > 0 ? 1.0 : -1.0) * along * 1e-7 * span;
            double off = 0, offBefore = 0, offAfter = 0;
            const double at = f.AngleOf(curve.At(t), off);
            const double before = f.AngleOf(curve.At(t - 1e-3 * span), offBefore);
            const double after = f.AngleOf(curve.At(t + 1e-3 * span), offAfter);
            const double r0 = std::remainder(before - at, 2 * 3.14159265358979323846);
            const double r1 = std::remainder(after - at, 2 * 3.14159265358979323846);
            if (off > 1e-3 * f.size && r0 * r1 < 0.0 && std::fabs(at) > 1e-6)
              by = at, found = true;
          }
        break;
      case ZvSatVariantKind::kPolesTurned: {
        ZvsatVec pole = f.axis;
        if (angle != 0) {
          pole = Unit(Turn(f.axis, {1, 2, 3}, angle * kDegree));
        } else {
          // The middle of the first face's boundary, seen from the centre: inside a face
          // smaller than a hemisphere.
          ZvsatVec sum;
          unsigned n = 0;
          if (!on.empty())
            for (const ZvSatEntityEdge* edge : FaceEdges(file, *on[0])) {
              ZvsatVec p, m;
              if (PointOf(file, edge->m_startVertex, p)) sum = sum + Unit(p - f.centre), ++n;
              if (MiddleOf(file, *edge, m)) sum = sum + Unit(m - f.centre), ++n;
            }
          if (n == 0 || !(Length(sum) > 0.05 * n)) continue;
          pole = Unit(sum);
        }
        if (!(Gap(pole, f.axis) > 1e-9)) continue;
        // The reference goes with the pole (turned by the least rotation onto it).
        const double tilt = std::acos(std::fmax(-1.0, std::fmin(1.0, Dot(f.axis, pole))));
        f.reference = Across(Turn(f.reference, Cross(f.axis, pole), tilt), pole);
        f.axis = pole;
        f.Write();
        ++turned;
        continue;
      }
      case ZvSatVariantKind::kPolesBesideEdges: {
        const ZvSatPoleBesideEdge b = where ? (*where)(static_cast<int>(turned))
                                            : PoleBesideEdge(frame);
        if (PutPoleBesideEdge(file, f, on.empty() ? nullptr : on[0], b)) ++turned;
        continue;
      }
      case ZvSatVariantKind::kFramesTurned:
        // Pole and reference by the same rotation: the same sphere in another frame.
        f.axis = Unit(FrameTurn(frame, f.axis));
        f.reference = Across(FrameTurn(frame, f.reference), f.axis);
        f.Write();
        ++turned;
        continue;
      default:
        return "not a seam variant";
    }
    if (!found || !(std::fabs(by) > 1e-12)) continue;
    f.reference = Unit(Turn(f.reference, f.axis, by));
    f.Write();
    ++turned;
  }
  if (frames == 0)
    return kind == ZvSatVariantKind::kPolesTurned || kind == ZvSatVariantKind::kFramesTurned ||
                   kind == ZvSatVariantKind::kPolesBesideEdges
               ? "no sphere"
               : "no cone, sphere or torus whose seam can turn";
  return turned ? "" : "no seam that the variant moves";
}

// Places the model far out or scaled (kMovedFar, kScaled) by the original's box, within the
// file's modelling space: along the direction and turned about the axis that the variant's
// `frame` picks (its lowest bit turns the model, the rest picks the pair).
std::string PlaceFar(ZvSatFile& file, const ZvSatVariant& variant, const ZvSatModelBox* box,
                     ZvSatVariantExpectation& expectation) {
  if (!box) return "the model's box is not known";
  // Oblique directions of length 1 and oblique axes, none near another or a coordinate axis.
  static const double kDirections[][3] = {
      {0.6, -0.48, 0.64}, {-0.8, 0.36, -0.48}, {0.48, 0.64, -0.6}, {-0.36, -0.48, 0.8}};
  static const double kAxes[][3] = {{1, 2, 3}, {-3, 1, 2}, {2, -3, 1}, {1, 1, -2}};
  const size_t pick = static_cast<size_t>(variant.frame / 2) % std::size(kDirections);
  const double* direction = kDirections[pick];
  const double* axis = kAxes[pick];
  const Rows turn = variant.frame % 2 == 1 ? Rotation(axis[0], axis[1], axis[2], 5 * kDegree)
                                           : Rows{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  // The box's corners as the turn takes them (the turned model lies within their box).
  std::vector<std::array<double, 3>> corners;
  for (int c = 0; c < 8; ++c) {
    const double p[3] = {(c & 1 ? box->high : box->low)[0], (c & 2 ? box->high : box->low)[1],
                         (c & 4 ? box->high : box->low)[2]};
    std::array<double, 3> q{};
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) q[j] += p[k] * turn.m[k][j];
    corners.push_back(q);
  }
  double scale = 1.0, move[3] = {0, 0, 0};
  if (variant.kind == ZvSatVariantKind::kScaled) {
    double largest = 0;
    for (const auto& q : corners)
      for (double x : q) largest = std::max(largest, std::fabs(x));
    if (!(largest > 0)) return "the model's box is empty";
    scale = variant.angle / largest;
    expectation.volumeFactor = scale * scale * scale;
  } else {
    for (int j = 0; j < 3; ++j) {
      double low = corners[0][j], high = corners[0][j];
      for (const auto& q : corners) low = std::min(low, q[j]), high = std::max(high, q[j]);
      move[j] = variant.angle * direction[j] - (low + high) / 2;
    }
  }
  const ZvSatHeader& header = file.GetHeader();
  const double half = header.m_resabs / header.m_resnor;
  for (const auto& q : corners)
    for (int j = 0; j < 3; ++j)
      if (std::fabs(q[j] * scale + move[j]) > half) return "the model would leave its modelling space";
  return PlaceBodies(file, turn, scale, move, false);
}

}  // namespace

std::string ZvSatPlaceBodies(ZvSatFile& file, double turn, double scale, const double move[3]) {
  return PlaceBodies(file, Rotation(1, 2, 3, turn * kDegree), scale, move, false);
}

bool ZvSatVariantNeedsBox(const ZvSatVariant& variant) {
  return variant.kind == ZvSatVariantKind::kMovedFar || variant.kind == ZvSatVariantKind::kScaled;
}

std::string ZvSatMakeVariant(ZvSatFile& file, const ZvSatVariant& variant,
                             ZvSatVariantExpectation& expectation, const ZvSatModelBox* box) {
  expectation = ZvSatVariantExpectation();
  ZvSatHeader& header = file.GetHeader();
  switch (variant.kind) {
    case ZvSatVariantKind::kPlaced: {
      const double move[3] = {117.25, -38.5, 1003.125};
      expectation.volumeFactor = 2.5 * 2.5 * 2.5;
      return PlaceBodies(file, Rotation(1, 2, 3, 0.7), 2.5, move, false);
    }
    case ZvSatVariantKind::kMirrored: {
      const double move[3] = {-12.5, 40.25, 7.75};
      return PlaceBodies(file, Reflection(2, -1, 3), 1.0, move, true);
    }
    case ZvSatVariantKind::kSwapped: {
      const Rows swap = {{{0, 1, 0}, {1, 0, 0}, {0, 0, 1}}};
      const double move[3] = {31.5, -7.25, 12.0};
      expectation.swapsBoxes = true;
      for (int i = 0; i < 3; ++i) expectation.boxMove[i] = move[i];
      return PlaceBodies(file, swap, 1.0, move, true);
    }
    case ZvSatVariantKind::kRenumbered:
      return Renumber(file);
    case ZvSatVariantKind::kInches:
    case ZvSatVariantKind::kOddUnits: {
      if (header.m_version < 200) return "the header has no units below version 200";
      const double unit = variant.kind == ZvSatVariantKind::kInches ? 25.4 : 2.5;
      header.m_units = unit;
      expectation.targetUnits = 1;
      expectation.scale = unit;
      expectation.volumeFactor = unit * unit * unit;
      return "";
    }
    case ZvSatVariantKind::kFacesReversed:
      return ReverseFaces(file);
    case ZvSatVariantKind::kEdgesReversed:
      if (header.m_version < 401) return "the edges carry no parameters below version 401";
      return ReverseEdges(file);
    case ZvSatVariantKind::kVersion: {
      const bool keelform = variant.version > 20000;
      const int32_t version = keelform ? variant.version - 20000 : variant.version;
      if (!ZvSatIsWritableVersion(variant.version)) return "not a version the writer knows";
      if (header.m_version == version && header.m_keelform == keelform) return "the file's own";
      header.m_version = version;
      header.m_keelform = keelform;
      return "";
    }
    case ZvSatVariantKind::kTurnedSlightly: {
      // Oblique axes, none near another or a coordinate axis.
      static const double kAxes[][3] = {{1, 2, 3}, {-3, 1, 2}, {2, -3, 1},
                                        {1, 1, -2}, {-2, 3, 1}, {3, 2, -1}};
      const double* axis = kAxes[variant.frame % std::size(kAxes)];
      const double move[3] = {0, 0, 0};
      return PlaceBodies(file, Rotation(axis[0], axis[1], axis[2], variant.angle * kDegree), 1.0,
                         move, false);
    }
    case ZvSatVariantKind::kSeamsBesideVertices:
    case ZvSatVariantKind::kSeamsTurned:
    case ZvSatVariantKind::kSeamAtVertex:
    case ZvSatVariantKind::kSeamMidEdge:
    case ZvSatVariantKind::kSeamBesideKnot:
    case ZvSatVariantKind::kPolesTurned:
    case ZvSatVariantKind::kPolesBesideEdges:
      expectation.facesCutOtherwise = true;
      return TurnSeams(file, variant.kind, variant.angle, variant.frame);
    case ZvSatVariantKind::kFramesTurned: {
      // Every other rotation with the faces' senses turned too: spheres with their normals
      // inward, the cavity's sphere forward.
      expectation.facesCutOtherwise = true;
      const std::string why = TurnSeams(file, variant.kind, variant.angle, variant.frame);
      return why.empty() && variant.frame % 2 != 0 ? ReverseFaces(file) : why;
    }
    case ZvSatVariantKind::kIntcurvesBounded:
      return BoundIntcurves(file);
    case ZvSatVariantKind::kIntcurvesReversed:
      return ReverseIntcurves(file);
    case ZvSatVariantKind::kMovedFar:
    case ZvSatVariantKind::kScaled:
      return PlaceFar(file, variant, box, expectation);
  }
  return "unknown variant";
}

std::string ZvSatPutPolesBesideEdges(ZvSatFile& file,
                                     const std::function<ZvSatPoleBesideEdge(int)>& where) {
  return TurnSeams(file, ZvSatVariantKind::kPolesBesideEdges, 0, 0, &where);
}

std::string ZvSatWriteVariant(const ZvSatFile& file, const ZvSatVariant& variant,
                              const std::string& path) {
  {
    ZvSatStandardASCIIOutput output;
    if (output.Open(ZvStdString(path.c_str())) != 1000) return "cannot create " + path;
    const int32_t rc = file.Write(output);
    if (rc != 1000) return "the writer refuses it (" + std::to_string(rc) + ")";
    if (output.Close() != 1000) return "cannot close " + path;
  }
  if (variant.kind == ZvSatVariantKind::kRenumbered) return ShuffleRecords(path);
  return "";
}

const std::vector<ZvSatVariant>& ZvSatAllVariants() {
  static const std::vector<ZvSatVariant> all = {
      {ZvSatVariantKind::kPlaced, "placed"},
      {ZvSatVariantKind::kMirrored, "mirrored"},
      {ZvSatVariantKind::kSwapped, "swapped"},
      {ZvSatVariantKind::kRenumbered, "renumbered"},
      {ZvSatVariantKind::kInches, "inches"},
      {ZvSatVariantKind::kOddUnits, "odd_units"},
      {ZvSatVariantKind::kFacesReversed, "faces_reversed"},
      {ZvSatVariantKind::kEdgesReversed, "edges_reversed"},
      {ZvSatVariantKind::kVersion, "v400", 400},
      {ZvSatVariantKind::kVersion, "v700", 700},
      {ZvSatVariantKind::kVersion, "v1600", 1600},
      {ZvSatVariantKind::kVersion, "v3000", 3000},
      {ZvSatVariantKind::kVersion, "keelform_v1500", 21500},
      {ZvSatVariantKind::kSeamsTurned, "seams_37", 0, 37},
      {ZvSatVariantKind::kSeamsTurned, "seams_mixed", 0, 0},
      {ZvSatVariantKind::kSeamAtVertex, "seams_at_vertex"},
      {ZvSatVariantKind::kSeamMidEdge, "seams_mid_edge"},
      {ZvSatVariantKind::kSeamBesideKnot, "seams_before_knot", 0, -1},
      {ZvSatVariantKind::kSeamBesideKnot, "seams_after_knot", 0, 1},
      {ZvSatVariantKind::kPolesTurned, "poles_oblique", 0, 50},
      {ZvSatVariantKind::kPolesTurned, "poles_in_face"},
      {ZvSatVariantKind::kTurnedSlightly, "turned_1e-4", 0, 1e-4, 0},
      {ZvSatVariantKind::kTurnedSlightly, "turned_0.001", 0, 1e-3, 1},
      {ZvSatVariantKind::kTurnedSlightly, "turned_0.01", 0, 0.01, 2},
      {ZvSatVariantKind::kTurnedSlightly, "turned_0.03", 0, 0.03, 3},
      {ZvSatVariantKind::kTurnedSlightly, "turned_0.1", 0, 0.1, 4},
      {ZvSatVariantKind::kTurnedSlightly, "turned_0.5", 0, 0.5, 5},
      {ZvSatVariantKind::kSeamsBesideVertices, "seams_1e-8_before_vertex", 0, -1e-8, 0},
      {ZvSatVariantKind::kSeamsBesideVertices, "seams_1e-8_after_vertex", 0, 1e-8, 1},
      {ZvSatVariantKind::kSeamsBesideVertices, "seams_1e-6_before_vertex", 0, -1e-6, 2},
      {ZvSatVariantKind::kSeamsBesideVertices, "seams_1e-6_after_vertex", 0, 1e-6, 3},
      {ZvSatVariantKind::kSeamsBesideVertices, "seams_1e-4_before_vertex", 0, -1e-4, 4},
      {ZvSatVariantKind::kSeamsBesideVertices, "seams_1e-4_after_vertex", 0, 1e-4, 5},
      {ZvSatVariantKind::kSeamsBesideVertices, "seams_0.01_before_vertex", 0, -0.01, 6},
      {ZvSatVariantKind::kSeamsBesideVertices, "seams_0.01_after_vertex", 0, 0.01, 7},
      {ZvSatVariantKind::kSeamsBesideVertices, "seams_0.1_before_vertex", 0, -0.1, 8},
      {ZvSatVariantKind::kSeamsBesideVertices, "seams_0.1_after_vertex", 0, 0.1, 9},
      {ZvSatVariantKind::kSeamsBesideVertices, "seams_0.5_before_vertex", 0, -0.5, 10},
      {ZvSatVariantKind::kSeamsBesideVertices, "seams_0.5_after_vertex", 0, 0.5, 11},
      {ZvSatVariantKind::kIntcurvesBounded, "intcurves_bounded"},
      {ZvSatVariantKind::kIntcurvesReversed, "intcurves_reversed"},
      // Each pair along its own direction and turned about its own axis.
      {ZvSatVariantKind::kMovedFar, "moved_1e3", 0, 1e3, 0},
      {ZvSatVariantKind::kMovedFar, "moved_1e3_turned", 0, 1e3, 1},
      {ZvSatVariantKind::kMovedFar, "moved_3e3", 0, 3e3, 2},
      {ZvSatVariantKind::kMovedFar, "moved_3e3_turned", 0, 3e3, 3},
      {ZvSatVariantKind::kMovedFar, "moved_9e3", 0, 9e3, 4},
      {ZvSatVariantKind::kMovedFar, "moved_9e3_turned", 0, 9e3, 5},
      {ZvSatVariantKind::kScaled, "scaled_to_2e3", 0, 2e3, 6},
      {ZvSatVariantKind::kScaled, "scaled_to_2e3_turned", 0, 2e3, 7},
      {ZvSatVariantKind::kScaled, "scaled_to_9e3", 0, 9e3, 0},
      {ZvSatVariantKind::kScaled, "scaled_to_9e3_turned", 0, 9e3, 1},
      {ZvSatVariantKind::kScaled, "scaled_to_1", 0, 1, 2},
      {ZvSatVariantKind::kScaled, "scaled_to_0.1_turned", 0, 0.1, 3},
  };
  static const std::vector<ZvSatVariant> withFrames = [] {
    std::vector<ZvSatVariant> v = all;
    const std::pair<ZvSatVariantKind, const char*> spreads[] = {
        {ZvSatVariantKind::kFramesTurned, "frames_"},
        {ZvSatVariantKind::kPolesBesideEdges, "poles_beside_edges_"}};
    // The variants keep pointers into the names: sized once.
    static std::vector<std::string> names(std::size(spreads) * kZvSatFrameTurns);
    size_t n = 0;
    for (const auto& [kind, prefix] : spreads)
      for (int k = 0; k < kZvSatFrameTurns; ++k, ++n) {
        names[n] = prefix + std::to_string(k);
        v.push_back({kind, names[n].c_str(), 0, 0, k});
      }
    return v;
  }();
  return withFrames;
}
