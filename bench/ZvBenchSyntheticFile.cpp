// The synthetic SAT file of the benchmarks (see ZvBenchSupport.h).
#include <sys/stat.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

#include "ZvBenchSupport.h"

namespace zvbench {

namespace {

// Control points per direction of each face's B-spline surface (bicubic).
constexpr int kNet = 8;
// Estimated bytes per grid face (all its records and its share of edges and nodes); the grid
// side is chosen from it and the target size.
constexpr double kBytesPerFace = 4950.0;

// Record layout: body, lump, shell; then per face 8 records; then per edge 3; then per node 2.
constexpr int kPerFace = 8;  // face, loop, 4 coedges, spline-surface, string attribute
// writeEdge puts the edge at e, its straight-curve at e + 1 and its attribute at e + 2, so this
// stride must match those offsets.
constexpr int kPerEdge = 3;  // edge, straight-curve, integer attribute
// node(i, j) gives the vertex record; its point follows at v + 1.
constexpr int kPerNode = 2;  // vertex, point

// Buffers the file's text in a string reserved at 1 MiB and writes it to the FILE in blocks. Every
// value is followed by a space. A failed write is remembered, so Flush and Failed keep reporting
// it. The destructor flushes what is left, but the FILE stays the caller's to close.
class Writer {
 public:
  explicit Writer(FILE* file) : m_file(file) { m_text.reserve(1 << 20); }
  ~Writer() { Flush(); }
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  Writer& Text(const char* s) {
    m_text += s;
    return *this;
  }
  Writer& Int(long long v) {
    char b[24];
    // to_chars writes no terminator; a long long needs at most 20 characters, so 24 suffices.
    auto r = std::to_chars(b, b + sizeof b, v);
    m_text.append(b, r.ptr);
    m_text += ' ';
    return *this;
  }
  // A reference to another record: Ptr(5) writes "$5 " and Ptr(-1) writes "$-1 ".
  Writer& Ptr(long long index) {
    m_text += '$';
    return Int(index);
  }
  Writer& Real(double v) {
    char b[40];
    // Without a format argument, to_chars gives the shortest text that reads back as the same
    // double.
    auto r = std::to_chars(b, b + sizeof b, v);
    m_text.append(b, r.ptr);
    m_text += ' ';
    return *this;
  }
  // Opens a record as "-index word ", for example "-5 loop ".
  Writer& Record(long long index, const char* word) {
    m_text += '-';
    Int(index);
    m_text += word;
    m_text += ' ';
    return *this;
  }
  Writer& End() {
    m_text += "#\n";
    // Flushing once the text is within 16 KiB of the reserved size lets the next record be added
    // without growing the string, as long as no record exceeds 16 KiB.
    if (m_text.size() > (1u << 20) - 16384) Flush();
    return *this;
  }
  bool Flush() {
    if (!m_text.empty() && std::fwrite(m_text.data(), 1, m_text.size(), m_file) != m_text.size())
      m_failed = true;
    m_text.clear();
    return !m_failed;
  }
  bool Failed() const { return m_failed; }

 private:
  FILE* m_file;
  std::string m_text;
  bool m_failed = false;
};

// The height of the sheet at (x, y): a gentle wave, so that every coordinate has many digits.
double Height(double x, double y) {
  // The node points, the edge lines and every surface's control points all take their height from
  // this one function, so neighbouring faces meet on shared edges and vertices.
  return 3.0 * std::sin(0.37 * x) * std::cos(0.23 * y) + 0.01 * x;
}

}  // namespace

bool WriteSyntheticSatFile(const std::string& path, uint64_t targetBytes) {
  // The grid side comes from the target size, for example 1e8 bytes / 4950 ≈ 20202 faces, sqrt ≈
  // 142.1, so n = 143 and there are 20449 faces.
  const int n =
      static_cast<int>(std::ceil(std::sqrt(static_cast<double>(targetBytes) / kBytesPerFace)));
  const long long faces = static_cast<long long>(n) * n;
  const long long hEdges = static_cast<long long>(n + 1) * n;    // rows 0..n, columns 0..n-1
  const long long vEdges = static_cast<long long>(n) * (n + 1);  // rows 0..n-1, columns 0..n
  const long long nodes = static_cast<long long>(n + 1) * (n + 1);
  // Records 0 to 2 are body, lump and shell. Face groups follow in row-major order, then
  // horizontal edges, vertical edges and nodes. For n = 1 that gives edgeBase 11, nodeBase 23 and
  // 31 records.
  const long long faceBase = 3;
  const long long edgeBase = faceBase + faces * kPerFace;
  const long long nodeBase = edgeBase + (hEdges + vEdges) * kPerEdge;
  const long long records = nodeBase + nodes * kPerNode;

  // Within a face's group, the loop is at +1, coedges k = 0..3 (bottom, right, top, left) at
  // +2..+5, the surface at +6 and the name attribute at +7.
  auto faceIndex = [&](int r, int c) {
    return faceBase + (static_cast<long long>(r) * n + c) * kPerFace;
  };
  auto coedge = [&](int r, int c, int k) { return faceIndex(r, c) + 2 + k; };
  auto hEdge = [&](int row, int c) {
    return edgeBase + (static_cast<long long>(row) * n + c) * kPerEdge;
  };
  auto vEdge = [&](int r, int col) {
    return edgeBase + (hEdges + static_cast<long long>(r) * (n + 1) + col) * kPerEdge;
  };
  auto node = [&](int i, int j) {
    return nodeBase + (static_cast<long long>(i) * (n + 1) + j) * kPerNode;
  };
  const double cell = 10.0;

  // Everything is written to path.tmp and renamed only on success, so a file already at path is
  // never replaced by a partial one.
  std::string temporary = path + ".tmp";
  FILE* file = std::fopen(temporary.c_str(), "wb");
  if (!file) {
    std::fprintf(stderr, "cannot create %s\n", temporary.c_str());
    return false;
  }
  bool ok = true;
  {
    Writer w(file);
    // The header's record count must equal the number of records written below, so it changes with
    // any change to the layout constants.
    w.Text("700 ").Int(records).Text("1 0 \n");
    w.Text("@17 zvbench synthetic @11 ACIS 7.0 NT @24 Sat Dec 12 00:00:00 2026 \n");
    w.Text("1 9.9999999999999995e-07 1e-10 \n");
    // Body, lump, shell.
    w.Record(0, "body").Ptr(-1).Int(-1).Ptr(-1).Ptr(1).Ptr(-1).Ptr(-1).End();
    w.Record(1, "lump").Ptr(-1).Int(-1).Ptr(-1).Ptr(-1).Ptr(2).Ptr(0).End();
    w.Record(2, "shell").Ptr(-1).Int(-1).Ptr(-1).Ptr(-1).Ptr(-1).Ptr(faceBase).Ptr(-1).Ptr(1).End();

    for (int r = 0; r < n; ++r) {
      for (int c = 0; c < n; ++c) {
        const long long f = faceIndex(r, c);
        // Faces are chained to the next in row-major order; the last face ends the chain with -1.
        const long long next = (r == n - 1 && c == n - 1) ? -1 : f + kPerFace;
        w.Record(f, "face")
            .Ptr(f + 7)
            .Int(-1)
            .Ptr(-1)
            .Ptr(next)
            .Ptr(f + 1)
            .Ptr(2)
            .Ptr(-1)
            .Ptr(f + 6)
            .Text("forward single ")
            .End();
        w.Record(f + 1, "loop").Ptr(-1).Int(-1).Ptr(-1).Ptr(-1).Ptr(f + 2).Ptr(f).End();
        // Coedges: bottom, right (forward), top, left (reversed), with their partners in the
        // neighbouring faces.
        const long long edges[4] = {hEdge(r, c), vEdge(r, c + 1), hEdge(r + 1, c), vEdge(r, c)};
        // A bottom coedge pairs with the top coedge of the face below, and a right one with the
        // left coedge of the next column. Coedges on the grid's border get -1.
        const long long partners[4] = {
            r > 0 ? coedge(r - 1, c, 2) : -1, c < n - 1 ? coedge(r, c + 1, 3) : -1,
            r < n - 1 ? coedge(r + 1, c, 0) : -1, c > 0 ? coedge(r, c - 1, 1) : -1};
        for (int k = 0; k < 4; ++k) {
          // Within the loop, next is (k + 1) % 4 and previous is (k + 3) % 4, so for k = 0 they
          // are f + 3 and f + 5. Horizontal edges run in +x and vertical ones in +y. Bottom and
          // right follow their edge's direction, so they are forward; top and left go against it,
          // so they are reversed.
          w.Record(f + 2 + k, "coedge")
              .Ptr(-1)
              .Int(-1)
              .Ptr(-1)
              .Ptr(f + 2 + (k + 1) % 4)
              .Ptr(f + 2 + (k + 3) % 4)
              .Ptr(partners[k])
              .Ptr(edges[k])
              .Text(k < 2 ? "forward " : "reversed ")
              .Ptr(f + 1)
              .Ptr(-1)
              .End();
        }
        // The face's surface: a bicubic B-spline over the cell, 8 x 8 control points.
        w.Record(f + 6, "spline-surface")
            .Ptr(-1)
            .Int(-1)
            .Ptr(-1)
            .Text("forward { exactsur full nubs 3 3 open open none none 6 6 \n");
        // The same clamped knots are written for u and v. Their multiplicities sum to 10, which is
        // the control-point count plus the degree minus one.
        const double knots[6] = {0.0, 0.2, 0.4, 0.6, 0.8, 1.0};
        const int mult[6] = {3, 1, 1, 1, 1, 3};
        for (int d = 0; d < 2; ++d) {
          for (int k = 0; k < 6; ++k) w.Real(knots[k]).Int(mult[k]);
          w.Text("\n");
        }
        // The control points lie on a uniform 8 x 8 grid over the cell, x varying fastest. The
        // surface is clamped, so its corners pass through the corner control points, which
        // coincide with the node points.
        const double x0 = c * cell, y0 = r * cell;
        for (int j = 0; j < kNet; ++j) {
          for (int i = 0; i < kNet; ++i) {
            double x = x0 + cell * i / (kNet - 1);
            double y = y0 + cell * j / (kNet - 1);
            w.Real(x).Real(y).Real(Height(x, y)).Text("\n");
          }
        }
        w.Real(1e-06).Text("\n0 \n0 \n0 \n0 \n0 \n0 \nF 0 F 1 F 0 F 1 } I I I I ").End();
        char name[40];
        // The number after "@" is the name's length, for example "@9 face_3_12".
        int length = std::snprintf(name, sizeof name, "face_%d_%d", r, c);
        w.Record(f + 7, "string_attrib-name_attrib-gen-attrib")
            .Ptr(-1)
            .Int(-1)
            .Ptr(-1)
            .Ptr(-1)
            .Ptr(f)
            .Text("copy custom ignore copy @4 name @")
            .Int(length)
            .Text(name)
            .Text(" ")
            .End();
      }
    }

    // Edges: horizontal ones (row, column), then vertical ones; each with its curve and an
    // integer attribute. An edge's coedge is the one of the first face that holds it.
    long long edgeId = 0;
    // The edge's parameter runs from 0 to the segment's length, and the curve's direction is a
    // unit vector, so the parameter measures distance from the start point.
    auto writeEdge = [&](long long e, long long from, long long to, long long coedgeIndex,
                         double ax, double ay, double bx, double by) {
      double az = Height(ax, ay), bz = Height(bx, by);
      double dx = bx - ax, dy = by - ay, dz = bz - az;
      double length = std::sqrt(dx * dx + dy * dy + dz * dz);
      w.Record(e, "edge")
          .Ptr(e + 2)
          .Int(-1)
          .Ptr(-1)
          .Ptr(from)
          .Real(0.0)
          .Ptr(to)
          .Real(length)
          .Ptr(coedgeIndex)
          .Ptr(e + 1)
          .Text("forward @7 unknown ")
          .End();
      w.Record(e + 1, "straight-curve")
          .Ptr(-1)
          .Int(-1)
          .Ptr(-1)
          .Real(ax)
          .Real(ay)
          .Real(az)
          .Real(dx / length)
          .Real(dy / length)
          .Real(dz / length)
          .Text("I I ")
          .End();
      w.Record(e + 2, "integer_attrib-name_attrib-gen-attrib")
          .Ptr(-1)
          .Int(-1)
          .Ptr(-1)
          .Ptr(-1)
          .Ptr(e)
          .Text("copy custom ignore copy @7 edge_id ")
          .Int(edgeId++)
          .End();
    };
    for (int row = 0; row <= n; ++row) {
      for (int c = 0; c < n; ++c) {
        // The owner is the bottom coedge of the face above the edge. For the top boundary row (row
        // == n), it is the top coedge of the face below.
        long long owner = row < n ? coedge(row, c, 0) : coedge(row - 1, c, 2);
        writeEdge(hEdge(row, c), node(row, c), node(row, c + 1), owner, c * cell, row * cell,
                  (c + 1) * cell, row * cell);
      }
    }
    for (int r = 0; r < n; ++r) {
      for (int col = 0; col <= n; ++col) {
        // The owner is the left coedge of the face to the right of the edge. For the last column,
        // it is the right coedge of the face to its left.
        long long owner = col < n ? coedge(r, col, 3) : coedge(r, col - 1, 1);
        writeEdge(vEdge(r, col), node(r, col), node(r + 1, col), owner, col * cell, r * cell,
                  col * cell, (r + 1) * cell);
      }
    }
    // Nodes: vertex and point.
    for (int i = 0; i <= n; ++i) {
      for (int j = 0; j <= n; ++j) {
        long long v = node(i, j);
        // The vertex refers to the horizontal edge that starts at the node, or, in the last
        // column, to the one that ends there.
        long long edge = hEdge(i, j < n ? j : n - 1);
        double x = j * cell, y = i * cell;
        w.Record(v, "vertex").Ptr(-1).Int(-1).Ptr(-1).Ptr(edge).Ptr(v + 1).End();
        w.Record(v + 1, "point").Ptr(-1).Int(-1).Ptr(-1).Real(x).Real(y).Real(Height(x, y)).End();
      }
    }
    w.Text("End-of-ACIS-data \n");
    // This flush reports any earlier failed write too. The destructor's flush then finds the
    // buffer empty.
    ok = w.Flush();
  }
  // stdio may still hold buffered data, so a failing fclose also means the file is incomplete.
  if (std::fclose(file) != 0) ok = false;
  if (!ok || std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

uint64_t FileSize(const std::string& path) {
  struct stat s {};
  // Any failure of stat, not only a missing file, gives 0, as does an empty file.
  if (stat(path.c_str(), &s) != 0) return 0;
  return static_cast<uint64_t>(s.st_size);
}

// Reads in 64 KiB blocks until fread returns 0, and tells end of file from a read error by ferror.
// When the open fails, out keeps its previous contents.
bool ReadWholeFile(const std::string& path, std::string& out) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  out.clear();
  char block[65536];
  size_t n;
  while ((n = std::fread(block, 1, sizeof block, file)) > 0) out.append(block, n);
  bool ok = !std::ferror(file);
  std::fclose(file);
  return ok;
}

}  // namespace zvbench
