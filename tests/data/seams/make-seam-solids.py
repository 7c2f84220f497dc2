#!/usr/bin/env python3
"""Writes small solids on periodic surfaces as SAT 700, each with a volume in closed form.

Where a writer puts a surface's seam (the reference direction of a cone, sphere or torus) and a
sphere's poles is its own choice; these solids put them where the import must cope with them:
vertices off the seam, seams through the middle of edges, poles inside faces and on edges, and
edges that lie off their surfaces within the tolerance the file gives them.

    make-seam-solids.py DIR     writes every solid into DIR and prints the table of volumes

Each line of the table reads: file name, faces, volume, and the slack the volume is held to (0
for 1e-6 relative); tests/oracle/ZvSeamSolidsTest.cpp holds the same table.
"""
import math
import os
import sys

PI = math.pi


def num(x):
    return "%.17g" % (0.0 if abs(x) < 1e-15 else x)


def vec(a):
    return " ".join(num(c) for c in a)


def unit(a):
    n = math.sqrt(sum(c * c for c in a))
    return tuple(c / n for c in a)


def turned(angle_degrees, radius=1.0):
    a = math.radians(angle_degrees)
    return (radius * math.cos(a), radius * math.sin(a), 0.0)


class Model:
    """A one-body B-rep: vertices, edges and faces, written with every link filled in.

    An edge is (start vertex, end vertex, curve text or None, t0, t1, tolerance or None); a face
    is (surface text, sense, loops), each loop a list of (edge, "forward" or "reversed") or
    (edge, sense, pcurve text). The coedges of an edge with a tolerance are tolerant coedges
    over the edge's interval (negated for a reversed coedge), with their pcurves when given; the
    edge's own coedge is its first use in face order."""

    def __init__(self, resabs=1e-6):
        self.resabs = resabs
        self.points = []  # (point, tolerance or None)
        self.edges = []
        self.faces = []

    def vertex(self, p, tolerance=None):
        self.points.append((tuple(p), tolerance))
        return len(self.points) - 1

    def edge(self, v0, v1, curve, t0, t1, tolerance=None):
        self.edges.append((v0, v1, curve, t0, t1, tolerance))
        return len(self.edges) - 1

    def straight(self, v0, v1, tolerance=None):
        a, b = self.points[v0][0], self.points[v1][0]
        d = tuple(y - x for x, y in zip(a, b))
        length = math.sqrt(sum(c * c for c in d))
        curve = "straight-curve $-1 -1 $-1 %s %s I I #" % (vec(a), vec(unit(d)))
        return self.edge(v0, v1, curve, 0.0, length, tolerance)

    def circle(self, vertex, centre, normal, tolerance=None):
        """A closed circle about `centre` in the plane of `normal`, starting and ending at the
        vertex (which sets its radius), run counter-clockwise about the normal."""
        p = self.points[vertex][0]
        major = tuple(x - c for x, c in zip(p, centre))
        curve = "ellipse-curve $-1 -1 $-1 %s %s %s 1 I I #" % (vec(centre), vec(unit(normal)),
                                                                 vec(major))
        return self.edge(vertex, vertex, curve, 0.0, 2 * PI, tolerance)

    def face(self, surface, loops, sense="forward"):
        self.faces.append((surface, sense, loops))

    def text(self):
        records = []

        def new():
            records.append(None)
            return len(records) - 1

        body, lump, shell = new(), new(), new()
        face_ids = [new() for _ in self.faces]
        loop_ids = [[new() for _ in f[2]] for f in self.faces]
        surface_ids = [new() for _ in self.faces]
        coedge_ids = [[[new() for _ in loop] for loop in f[2]] for f in self.faces]
        pcurve_ids = [[[new() if len(use) > 2 else -1 for use in loop] for loop in f[2]]
                      for f in self.faces]
        edge_ids = [new() for _ in self.edges]
        vertex_ids = [new() for _ in self.points]
        point_ids = [new() for _ in self.points]
        curve_ids = [new() if e[2] else -1 for e in self.edges]
        records[body] = "body $-1 -1 $-1 $%d $-1 $-1 #" % lump
        records[lump] = "lump $-1 -1 $-1 $-1 $%d $%d #" % (shell, body)
        records[shell] = "shell $-1 -1 $-1 $-1 $-1 $%d $-1 $%d #" % (face_ids[0], lump)
        uses = [[] for _ in self.edges]  # the coedges of each edge
        for fi, (surface, sense, loops) in enumerate(self.faces):
            following = face_ids[fi + 1] if fi + 1 < len(self.faces) else -1
            records[face_ids[fi]] = "face $-1 -1 $-1 $%d $%d $%d $-1 $%d %s single #" % (
                following, loop_ids[fi][0], shell, surface_ids[fi], sense)
            records[surface_ids[fi]] = surface
            for li, loop in enumerate(loops):
                following = loop_ids[fi][li + 1] if li + 1 < len(loops) else -1
                records[loop_ids[fi][li]] = "loop $-1 -1 $-1 $%d $%d $%d #" % (
                    following, coedge_ids[fi][li][0], face_ids[fi])
                for ci, use in enumerate(loop):
                    uses[use[0]].append((fi, li, ci))
        for fi, (surface, sense, loops) in enumerate(self.faces):
            for li, loop in enumerate(loops):
                ids = coedge_ids[fi][li]
                n = len(ids)
                for ci, use in enumerate(loop):
                    e, coedge_sense = use[0], use[1]
                    others = [coedge_ids[a][b][c] for a, b, c in uses[e] if (a, b, c) != (fi, li, ci)]
                    partner = others[0] if others else -1
                    fields = "$-1 -1 $-1 $%d $%d $%d $%d %s $%d $%d" % (
                        ids[(ci + 1) % n], ids[(ci + n - 1) % n], partner, edge_ids[e],
                        coedge_sense, loop_ids[fi][li], pcurve_ids[fi][li][ci])
                    if self.edges[e][5] is None:
                        records[ids[ci]] = "coedge %s #" % fields
                    else:
                        # The range runs along the coedge: the edge's, negated and turned about
                        # for a reversed coedge.
                        t0, t1 = self.edges[e][3], self.edges[e][4]
                        if coedge_sense == "reversed":
                            t0, t1 = -t1, -t0
                        records[ids[ci]] = "tcoedge-coedge %s %s %s #" % (fields, num(t0), num(t1))
                    if len(use) > 2:
                        records[pcurve_ids[fi][li][ci]] = use[2]
        for e, (v0, v1, curve, t0, t1, tolerance) in enumerate(self.edges):
            a, b, c = uses[e][0]
            fields = "$-1 -1 $-1 $%d %s $%d %s $%d $%d forward @7 unknown" % (
                vertex_ids[v0], num(t0), vertex_ids[v1], num(t1), coedge_ids[a][b][c],
                curve_ids[e])
            if tolerance is None:
                records[edge_ids[e]] = "edge %s #" % fields
            else:
                records[edge_ids[e]] = "tedge-edge %s %s #" % (fields, num(tolerance))
            if curve:
                records[curve_ids[e]] = curve
        for v, (p, tolerance) in enumerate(self.points):
            edge = next(e for e, x in enumerate(self.edges) if v in (x[0], x[1]))
            fields = "$-1 -1 $-1 $%d $%d" % (edge_ids[edge], point_ids[v])
            if tolerance is None:
                records[vertex_ids[v]] = "vertex %s #" % fields
            else:
                records[vertex_ids[v]] = "tvertex-vertex %s %s #" % (fields, num(tolerance))
            records[point_ids[v]] = "point $-1 -1 $-1 %s #" % vec(p)
        head = ["700 0 1 0", "14 Lorandel Tests 12 Lorandel 7.0 24 Sun Dec 13 00:00:00 2026",
                "1 %s 1e-10" % num(self.resabs)]
        return "\n".join(head + records + ["End-of-ACIS-data", ""])


def plane(root, normal, u):
    return "plane-surface $-1 -1 $-1 %s %s %s forward_v I I I I #" % (vec(root), vec(normal), vec(u))


def cone(centre, axis, major, sine, cosine):
    radius = math.sqrt(sum(c * c for c in major))
    return "cone-surface $-1 -1 $-1 %s %s %s 1 I I %s %s %s forward I I I I #" % (
        vec(centre), vec(axis), vec(major), num(sine), num(cosine), num(radius))


def sphere(centre, radius, origin, pole):
    return "sphere-surface $-1 -1 $-1 %s %s %s %s forward_v I I I I #" % (
        vec(centre), num(radius), vec(origin), vec(pole))


def torus(centre, axis, major, minor, origin):
    return "torus-surface $-1 -1 $-1 %s %s %s %s %s forward_v I I I I #" % (
        vec(centre), vec(axis), num(major), num(minor), vec(origin))


def cylinder(seam):
    """Radius 5, height 8 about the z axis; both circles' vertices at angle 0, the seam at
    `seam` degrees from them."""
    r, h = 5.0, 8.0
    m = Model()
    v0, v1 = m.vertex((r, 0, 0)), m.vertex((r, 0, h))
    bottom = m.circle(v0, (0, 0, 0), (0, 0, 1))
    top = m.circle(v1, (0, 0, h), (0, 0, 1))
    m.face(cone((0, 0, 0), (0, 0, 1), turned(seam, r), 0.0, 1.0),
           [[(bottom, "forward")], [(top, "reversed")]])
    m.face(plane((0, 0, 0), (0, 0, -1), (1, 0, 0)), [[(bottom, "reversed")]])
    m.face(plane((0, 0, h), (0, 0, 1), (1, 0, 0)), [[(top, "forward")]])
    return m, 3, PI * r * r * h, 0


def apex_cone(seam, off=0.0):
    """Base radius 5 at z = 0, apex at z = 8; the base circle's vertex at angle 0, the seam at
    `seam` degrees from it; the apex a loop of one edge without a curve. With `off`, the base
    circle lies that far off the cone (in the base's plane), which nothing in the file says."""
    r, h = 5.0, 8.0
    slant = math.hypot(r, h)
    m = Model()
    v0, apex = m.vertex((r + off * slant / h, 0, 0)), m.vertex((0, 0, h))
    base = m.circle(v0, (0, 0, 0), (0, 0, 1))
    point = m.edge(apex, apex, None, 1.0, 0.0)
    m.face(cone((0, 0, 0), (0, 0, 1), turned(seam, r), -r / slant, h / slant),
           [[(base, "forward")], [(point, "reversed")]])
    m.face(plane((0, 0, 0), (0, 0, -1), (1, 0, 0)), [[(base, "reversed")]])
    # The base disc grows with the offset: the volume held to the offset times the area.
    return m, 2, PI * r * r * h / 3, off * (PI * r * slant + PI * r * r)


def hemisphere(pole, origin):
    """The upper half of the ball of radius 4 (the equator one circle with its vertex at angle
    0), its sphere's pole along `pole` and its reference direction `origin` taken across it."""
    r = 4.0
    pole = unit(pole)
    along = sum(a * b for a, b in zip(origin, pole))
    origin = unit(tuple(a - along * b for a, b in zip(origin, pole)))
    m = Model()
    v = m.vertex((r, 0, 0))
    equator = m.circle(v, (0, 0, 0), (0, 0, 1))
    m.face(sphere((0, 0, 0), r, origin, pole), [[(equator, "forward")]])
    m.face(plane((0, 0, 0), (0, 0, -1), (1, 0, 0)), [[(equator, "reversed")]])
    return m, 2, 2 * PI * r ** 3 / 3, 0


def torus_half():
    """The half y >= 0 of the torus of radii 10 and 3 about the z axis, cut by the plane y = 0;
    the torus's seam at angle 90 (through the middle of its face), the minor circles' vertices on
    top of the tube (off its other seam)."""
    big, small = 10.0, 3.0
    m = Model()
    a, b = m.vertex((big, 0, small)), m.vertex((-big, 0, small))
    ca = m.circle(a, (big, 0, 0), (0, -1, 0))
    cb = m.circle(b, (-big, 0, 0), (0, -1, 0))
    m.face(torus((0, 0, 0), (0, 0, 1), big, small, (0, 1, 0)),
           [[(ca, "reversed")], [(cb, "reversed")]])
    m.face(plane((big, 0, 0), (0, -1, 0), (1, 0, 0)), [[(ca, "forward")]])
    m.face(plane((-big, 0, 0), (0, -1, 0), (1, 0, 0)), [[(cb, "forward")]])
    return m, 3, PI * PI * big * small * small, 0


def cylinder_wedge(seam):
    """The quarter x, y >= 0 of the cylinder of radius 5 and height 8 about the z axis: its
    curved face spans the angles 0 to 90, the seam at `seam` degrees (inside it, the face's arcs
    cross the seam at their middles)."""
    r, h = 5.0, 8.0
    m = Model()
    o0, o1 = m.vertex((0, 0, 0)), m.vertex((0, 0, h))
    a0, a1 = m.vertex((r, 0, 0)), m.vertex((r, 0, h))
    b0, b1 = m.vertex((0, r, 0)), m.vertex((0, r, h))
    arc0 = m.edge(a0, b0, "ellipse-curve $-1 -1 $-1 0 0 0 0 0 1 %s 0 0 1 I I #" % num(r), 0.0, PI / 2)
    arc1 = m.edge(a1, b1, "ellipse-curve $-1 -1 $-1 0 0 %s 0 0 1 %s 0 0 1 I I #" % (num(h), num(r)),
                  0.0, PI / 2)
    axis = m.straight(o0, o1)
    oa0, oa1 = m.straight(o0, a0), m.straight(o1, a1)
    ob0, ob1 = m.straight(o0, b0), m.straight(o1, b1)
    sa, sb = m.straight(a0, a1), m.straight(b0, b1)
    m.face(cone((0, 0, 0), (0, 0, 1), turned(seam, r), 0.0, 1.0),
           [[(arc0, "forward"), (sb, "forward"), (arc1, "reversed"), (sa, "reversed")]])
    m.face(plane((0, 0, 0), (0, 0, -1), (1, 0, 0)),
           [[(ob0, "forward"), (arc0, "reversed"), (oa0, "reversed")]])
    m.face(plane((0, 0, h), (0, 0, 1), (1, 0, 0)),
           [[(oa1, "forward"), (arc1, "forward"), (ob1, "reversed")]])
    m.face(plane((0, 0, 0), (0, -1, 0), (1, 0, 0)),
           [[(oa0, "forward"), (sa, "forward"), (oa1, "reversed"), (axis, "reversed")]])
    m.face(plane((0, 0, 0), (-1, 0, 0), (0, 1, 0)),
           [[(axis, "forward"), (ob1, "forward"), (sb, "reversed"), (ob0, "reversed")]])
    return m, 5, PI * r * r * h / 4, 0


def block_with_hole(seam):
    """The block [0, 20] x [0, 20] x [0, 10] less the hole of radius 4 about x = y = 10; the
    hole's circles have their vertices at angle 0, the hole's seam at `seam` degrees."""
    a, h, r = 20.0, 10.0, 4.0
    m = Model()
    corners = {}
    for x in (0, 1):
        for y in (0, 1):
            for z in (0, 1):
                corners[(x, y, z)] = m.vertex((a * x, a * y, h * z))
    edges = {}

    def side(p, q):
        # The edge from corner p to corner q, made once; its use on a face running p to q.
        if (q, p) in edges:
            return (edges[(q, p)], "reversed")
        if (p, q) not in edges:
            edges[(p, q)] = m.straight(corners[p], corners[q])
        return (edges[(p, q)], "forward")

    def cycle(keys):
        return [side(keys[i], keys[(i + 1) % len(keys)]) for i in range(len(keys))]

    centre = (a / 2, a / 2)
    low = m.vertex((centre[0] + r, centre[1], 0))
    high = m.vertex((centre[0] + r, centre[1], h))
    c0 = m.circle(low, (centre[0], centre[1], 0), (0, 0, 1))
    c1 = m.circle(high, (centre[0], centre[1], h), (0, 0, 1))
    # Each face's outer loop counter-clockwise about its outward normal.
    m.face(plane((0, 0, 0), (0, 0, -1), (1, 0, 0)),
           [cycle([(0, 0, 0), (0, 1, 0), (1, 1, 0), (1, 0, 0)]), [(c0, "forward")]])
    m.face(plane((0, 0, h), (0, 0, 1), (1, 0, 0)),
           [cycle([(0, 0, 1), (1, 0, 1), (1, 1, 1), (0, 1, 1)]), [(c1, "reversed")]])
    m.face(plane((0, 0, 0), (0, -1, 0), (1, 0, 0)),
           [cycle([(0, 0, 0), (1, 0, 0), (1, 0, 1), (0, 0, 1)])])
    m.face(plane((a, 0, 0), (1, 0, 0), (0, 1, 0)),
           [cycle([(1, 0, 0), (1, 1, 0), (1, 1, 1), (1, 0, 1)])])
    m.face(plane((0, a, 0), (0, 1, 0), (1, 0, 0)),
           [cycle([(1, 1, 0), (0, 1, 0), (0, 1, 1), (1, 1, 1)])])
    m.face(plane((0, 0, 0), (-1, 0, 0), (0, 1, 0)),
           [cycle([(0, 1, 0), (0, 0, 0), (0, 0, 1), (0, 1, 1)])])
    m.face(cone((centre[0], centre[1], 0), (0, 0, 1), turned(seam, r), 0.0, 1.0),
           [[(c0, "reversed")], [(c1, "forward")]], "reversed")
    return m, 7, a * a * h - PI * r * r * h, 0


def notched_wedge(seam):
    """The wedge of the cylinder of radius 5 and height 8 about the z axis between the angles
    -60 and 60, less the slot between the radii 3 and 5, the angles -60 and 30 and the heights 2
    and 6, which opens onto the wedge's side at -60. The curved face is one loop shaped like a C
    in its (u, v): a seam at 0 crosses it four times, inside four of its arcs; the slot's floor,
    on the cylinder of radius 3, twice. The seam at `seam` degrees."""
    big, small, h, low, high = 5.0, 3.0, 8.0, 2.0, 6.0
    a, b, c = -60.0, 30.0, 60.0
    m = Model()

    def at(radius, angle, z):
        x, y, _ = turned(angle, radius)
        return m.vertex((x, y, z))

    o0, o8 = m.vertex((0, 0, 0)), m.vertex((0, 0, h))
    A0, A2, A6, A8 = (at(big, a, z) for z in (0, low, high, h))
    a2, a6 = at(small, a, low), at(small, a, high)
    B2, B6, b2, b6 = at(big, b, low), at(big, b, high), at(small, b, low), at(small, b, high)
    C0, C8 = at(big, c, 0), at(big, c, h)
    edges = {}

    def arc(v0, v1, radius, z, start, end):
        curve = "ellipse-curve $-1 -1 $-1 0 0 %s 0 0 1 %s 1 I I #" % (num(z), vec(turned(start, radius)))
        edges[(v0, v1)] = m.edge(v0, v1, curve, 0.0, math.radians(end - start))

    for v0, v1 in ((o0, o8), (o0, A0), (o0, C0), (o8, A8), (o8, C8), (A0, A2), (A6, A8), (C0, C8),
                   (a2, A2), (a6, A6), (a2, a6), (b2, B2), (b6, B6), (B2, B6), (b2, b6)):
        edges[(v0, v1)] = m.straight(v0, v1)
    arc(A0, C0, big, 0, a, c)
    arc(A8, C8, big, h, a, c)
    arc(A2, B2, big, low, a, b)
    arc(A6, B6, big, high, a, b)
    arc(a2, b2, small, low, a, b)
    arc(a6, b6, small, high, a, b)

    def flat(normal):
        # (x, y, z) in a frame of the plane whose normal is `normal`: counter-clockwise about it.
        n = unit(normal)
        e1 = unit((n[1], -n[0], 0.0)) if abs(n[2]) < 0.5 else (1.0, 0.0, 0.0)
        e2 = (n[1] * e1[2] - n[2] * e1[1], n[2] * e1[0] - n[0] * e1[2], n[0] * e1[1] - n[1] * e1[0])
        return lambda p: (sum(x * y for x, y in zip(p, e1)), sum(x * y for x, y in zip(p, e2)))

    def round_side(p):
        # (angle, z) on a cylinder about +z: counter-clockwise about its outward normal.
        return (math.degrees(math.atan2(p[1], p[0])), p[2])

    def middle(e):
        v0, v1, curve, t0, t1, _ = m.edges[e]
        p, q = m.points[v0][0], m.points[v1][0]
        if curve.startswith("straight"):
            return tuple((x + y) / 2 for x, y in zip(p, q))
        angle = 0.5 * (math.atan2(p[1], p[0]) + math.atan2(q[1], q[0]))
        radius = math.hypot(p[0], p[1])
        return (radius * math.cos(angle), radius * math.sin(angle), p[2])

    def loop(cycle, where):
        """The edges round the vertices of `cycle`, run counter-clockwise in `where`."""
        uses = []
        for i, v in enumerate(cycle):
            w = cycle[(i + 1) % len(cycle)]
            uses.append((edges[(v, w)], "forward") if (v, w) in edges else (edges[(w, v)], "reversed"))
        trail = []
        for (e, sense), v in zip(uses, cycle):
            trail += [where(m.points[v][0]), where(middle(e))]
        area = sum(p[0] * q[1] - q[0] * p[1] for p, q in zip(trail, trail[1:] + trail[:1]))
        if area < 0:
            uses = [(e, "reversed" if s == "forward" else "forward") for e, s in reversed(uses)]
        return uses

    def radial(angle, sign):
        # The outward normal of a side at `angle` with the material on the side of `sign`.
        x, y, _ = turned(angle)
        return (sign * y, -sign * x, 0.0)

    surface = lambda radius: cone((0, 0, 0), (0, 0, 1), turned(seam, radius), 0.0, 1.0)
    m.face(surface(big), [loop([A0, C0, C8, A8, A6, B6, B2, A2], round_side)])
    m.face(surface(small), [loop([a2, b2, b6, a6], round_side)])
    for z, normal, cycle in ((0, (0, 0, -1), [o0, A0, C0]), (h, (0, 0, 1), [o8, A8, C8]),
                             (low, (0, 0, 1), [a2, A2, B2, b2]), (high, (0, 0, -1), [a6, A6, B6, b6])):
        m.face(plane((0, 0, z), normal, (1, 0, 0)), [loop(cycle, flat(normal))])
    for angle, sign, cycle in ((a, 1, [o0, A0, A2, a2, a6, A6, A8, o8]), (c, -1, [o0, C0, C8, o8]),
                               (b, 1, [b2, B2, B6, b6])):
        normal = radial(angle, sign)
        m.face(plane((0, 0, 0), normal, (0, 0, 1)), [loop(cycle, flat(normal))])
    volume = PI * big * big * h * (c - a) / 360 - PI * (big * big - small * small) * (high - low) * (b - a) / 360
    return m, 9, volume, 0


def napkin_ring(pole, origin):
    """The ball of radius 5 less a bore of radius 1.5 along the x axis: its sphere's face has
    the two holes' circles as its only loops. The sphere's pole along `pole` and its reference
    direction `origin` taken across it: where the holes hold neither pole nor seam, the face
    holds both, and its outer boundary is the seam itself."""
    r, a = 5.0, 1.5
    c = math.sqrt(r * r - a * a)
    pole = unit(pole)
    along = sum(x * y for x, y in zip(origin, pole))
    origin = unit(tuple(x - along * y for x, y in zip(origin, pole)))
    m = Model()
    east, west = m.vertex((c, 0, a)), m.vertex((-c, 0, a))
    # Each hole clockwise about the sphere's outward normal there (the face on its left).
    ring_east = m.circle(east, (c, 0, 0), (-1, 0, 0))
    ring_west = m.circle(west, (-c, 0, 0), (1, 0, 0))
    m.face(sphere((0, 0, 0), r, origin, pole), [[(ring_east, "forward")], [(ring_west, "forward")]])
    m.face(cone((0, 0, 0), (1, 0, 0), (0, 0, a), 0.0, 1.0),
           [[(ring_east, "reversed")], [(ring_west, "reversed")]], "reversed")
    return m, 2, 4 * PI * (r * r - a * a) ** 1.5 / 3, 0


def circle_pcurve(radius, surface):
    """The counter-clockwise circle of the radius about (0, 0) in a surface's (u, v), over
    [0, 2 pi], as an explicit pcurve record of the surface (written inside it)."""
    w = math.sqrt(0.5)
    knots = " ".join("%s 2" % num(k * PI / 2) for k in range(5))
    ring = [(1, 0, 1), (1, 1, w), (0, 1, 1), (-1, 1, w), (-1, 0, 1), (-1, -1, w), (0, -1, 1),
            (1, -1, w), (1, 0, 1)]
    poles = " ".join("%s %s %s" % (num(radius * a), num(radius * b), num(c)) for a, b, c in ring)
    return "pcurve $-1 -1 $-1 0 forward { exppc nurbs 2 open 5 %s %s 0 %s } 0 0 #" % (
        knots, poles, surface)


def tolerant_frustum(by_edges):
    """A frustum of radii 10 (z = 0) and 6 (z = 8) whose circles lie 5e-4 off its cone (in its
    planes): the edges and vertices say so with tolerances of 6e-4, their coedges on the planes
    carrying the circles as pcurves, when `by_edges`; else the file's own tolerance is 1e-3. Both
    circles run counter-clockwise about their planes' outward normals."""
    r0, r1, h, off, tol = 10.0, 6.0, 8.0, 5e-4, 6e-4
    slant = math.hypot(r0 - r1, h)
    radial = off * slant / h  # the distance from the cone is `off`
    m = Model(1e-6 if by_edges else 1e-3)
    t = tol if by_edges else None
    v0 = m.vertex((r0 + radial, 0, 0), t)
    v1 = m.vertex((r1 - radial, 0, h), t)
    bottom = m.circle(v0, (0, 0, 0), (0, 0, -1), t)
    top = m.circle(v1, (0, 0, h), (0, 0, 1), t)
    low = "plane 0 0 0 0 0 -1 1 0 0 forward_v I I I I"
    high = "plane 0 0 %s 0 0 1 1 0 0 forward_v I I I I" % num(h)
    # In the bottom plane v runs along -y: the clockwise circle about +z is counter-clockwise in
    # (u, v), as the top one is.
    on_low = (bottom, "forward", circle_pcurve(r0 + radial, low)) if by_edges else (bottom, "forward")
    on_high = (top, "forward", circle_pcurve(r1 - radial, high)) if by_edges else (top, "forward")
    m.face(plane((0, 0, 0), (0, 0, -1), (1, 0, 0)), [[on_low]])
    m.face(plane((0, 0, h), (0, 0, 1), (1, 0, 0)), [[on_high]])
    m.face(cone((0, 0, 0), (0, 0, 1), (r0, 0, 0), -(r0 - r1) / slant, h / slant),
           [[(bottom, "reversed")], [(top, "reversed")]])
    volume = PI * h * (r0 * r0 + r0 * r1 + r1 * r1) / 3
    area = PI * (r0 + r1) * slant + PI * (r0 * r0 + r1 * r1)
    # The edges hold the solid only to their offset: the volume to that times the area.
    return m, 3, volume, off * area


def arc_pcurve(radius, start, end, flip, surface):
    """The counter-clockwise arc of the radius about (0, 0) of the plane from angle `start` to
    `end` (at most a quarter turn), over [0, end - start], in the plane's (u, v), where `flip`
    turns the plane's v against y; as an explicit pcurve record of the surface."""
    half = 0.5 * (end - start)
    w = math.cos(half)
    mid = 0.5 * (start + end)
    ring = [(math.cos(start), math.sin(start), 1.0),
            (math.cos(mid) / w, math.sin(mid) / w, w), (math.cos(end), math.sin(end), 1.0)]
    poles = " ".join("%s %s %s" % (num(radius * a), num(-radius * b if flip else radius * b),
                                   num(c)) for a, b, c in ring)
    return "pcurve $-1 -1 $-1 0 forward { exppc nurbs 2 open 2 0 2 %s 2 %s 0 %s } 0 0 #" % (
        num(end - start), poles, surface)


def tolerant_wedge(seam, turn):
    """The quarter x, y >= 0 of the cylinder of radius 5 and height 8 about the z axis, as
    cylinder_wedge, but its two arcs turned by `turn` radians about the axis: each arc's curve
    (the pcurve of its coedge on its plane) ends 5 * turn from its vertices, and the arcs and
    their vertices say so with a tolerance of 1.5 times that. On the cylinder the arcs' ends and
    the sides' then lie apart in (u, v), beyond any parameter noise, at vertices that join them.
    The seam at `seam` degrees."""
    r, h = 5.0, 8.0
    off = r * turn
    tol = 1.5 * off
    m = Model()
    o0, o1 = m.vertex((0, 0, 0)), m.vertex((0, 0, h))
    a0, a1 = m.vertex((r, 0, 0), tol), m.vertex((r, 0, h), tol)
    b0, b1 = m.vertex((0, r, 0), tol), m.vertex((0, r, h), tol)
    arc0 = m.edge(a0, b0, "ellipse-curve $-1 -1 $-1 0 0 0 0 0 1 %s 1 I I #" % vec(turned(math.degrees(turn), r)),
                  0.0, PI / 2, tol)
    arc1 = m.edge(a1, b1, "ellipse-curve $-1 -1 $-1 0 0 %s 0 0 1 %s 1 I I #" % (num(h), vec(turned(math.degrees(turn), r))),
                  0.0, PI / 2, tol)
    axis = m.straight(o0, o1)
    oa0, oa1 = m.straight(o0, a0), m.straight(o1, a1)
    ob0, ob1 = m.straight(o0, b0), m.straight(o1, b1)
    sa, sb = m.straight(a0, a1), m.straight(b0, b1)
    low = "plane 0 0 0 0 0 -1 1 0 0 forward_v I I I I"
    high = "plane 0 0 %s 0 0 1 1 0 0 forward_v I I I I" % num(h)
    # The planes first: each arc's first use, whose pcurve gives the arc its curve.
    m.face(plane((0, 0, 0), (0, 0, -1), (1, 0, 0)),
           [[(ob0, "forward"), (arc0, "reversed", arc_pcurve(r, turn, turn + PI / 2, True, low)),
             (oa0, "reversed")]])
    m.face(plane((0, 0, h), (0, 0, 1), (1, 0, 0)),
           [[(oa1, "forward"), (arc1, "forward", arc_pcurve(r, turn, turn + PI / 2, False, high)),
             (ob1, "reversed")]])
    m.face(cone((0, 0, 0), (0, 0, 1), turned(seam, r), 0.0, 1.0),
           [[(arc0, "forward"), (sb, "forward"), (arc1, "reversed"), (sa, "reversed")]])
    m.face(plane((0, 0, 0), (0, -1, 0), (1, 0, 0)),
           [[(oa0, "forward"), (sa, "forward"), (oa1, "reversed"), (axis, "reversed")]])
    m.face(plane((0, 0, 0), (-1, 0, 0), (0, 1, 0)),
           [[(axis, "forward"), (ob1, "forward"), (sb, "reversed"), (ob0, "reversed")]])
    area = 2 * r * h + 2 * PI * r * r / 4 + PI * r * h / 2
    return m, 5, PI * r * r * h / 4, off * area


def spline_circle(centre, radius, start, spans, lie_off=0.0, turn=1):
    """A closed circle about the z axis through `centre` (a point on it), from the angle `start`
    (degrees) counter-clockwise about +z (clockwise with `turn` -1), as a cubic B-spline of
    `spans` Bezier arcs (knots of full multiplicity at their joints, each arc within about 1e-9
    of the radius for 32 spans) over [0, 2 pi] in proportion to the angle: its knot text and
    its poles. With `lie_off` the poles move outwards, none at the start and `lie_off` half way
    round, so that the curve strays from the circle between its ends as an intersection
    approximated between its ends strays from its surfaces."""
    step = turn * 2 * PI / spans
    k = 4.0 / 3.0 * math.tan(step / 4)
    a0 = math.radians(start)

    def pole(angle, along):
        # The point at `angle`, moved outwards by the offset there and `along` radii along the
        # circle's counter-clockwise tangent.
        rho = radius + lie_off * (1 - math.cos(angle - a0)) / 2
        return (centre[0] + rho * math.cos(angle) - along * radius * math.sin(angle),
                centre[1] + rho * math.sin(angle) + along * radius * math.cos(angle), centre[2])

    poles = []
    for i in range(spans):
        a, b = a0 + i * step, a0 + (i + 1) * step
        poles += ([pole(a, 0)] if i == 0 else []) + [pole(a, k), pole(b, -k), pole(b, 0)]
    knots = "%d %s" % (spans + 1, " ".join("%s 3" % num(i * abs(step)) for i in range(spans + 1)))
    return knots, poles


def intcurve(knots, poles):
    """An exact intcurve of a cubic B-spline."""
    return ("intcurve-curve $-1 -1 $-1 forward { exactcur full nubs 3 open %s %s 0 null_surface "
            "null_surface nullbs nullbs I I 0 0 0 I I } I I #" % (knots, " ".join(vec(q) for q in poles)))


def plane_pcurve(knots, poles, up, sense):
    """The same cubic B-spline as the pcurve of a plane z = const with u along x and the normal
    up (`up` 1) or down (-1), written inside it, running along the coedge of `sense` (its poles
    in reverse for a reversed coedge; the knots are even)."""
    z = poles[0][2]
    surface = "plane 0 0 %s 0 0 %s 1 0 0 forward_v I I I I" % (num(z), num(up))
    ordered = poles if sense == "forward" else poles[::-1]
    uv = " ".join("%s %s" % (num(q[0]), num(up * q[1])) for q in ordered)
    return "pcurve $-1 -1 $-1 0 forward { exppc nubs 3 open %s %s 0 %s } 0 0 #" % (knots, uv, surface)


class Spindle:
    """A spindle torus about the z axis through the origin: major radius R below its minor
    radius r, so that its tube passes through the axis at z = +-c. Its outer sheet (an apple)
    lies at rho = R + s(z) and, above c and below -c, also at R - s(z) (the dimples about the
    two points on the axis); its inner sheet (a lemon) at rho = s(z) - R for |z| <= c, where
    s(z) = sqrt(r^2 - z^2). A SAT torus of major radius -R stands for the lemon."""

    def __init__(self, R, r):
        self.R, self.r, self.c = R, r, math.sqrt(r * r - R * R)

    def s(self, z):
        return math.sqrt(max(0.0, self.r * self.r - z * z))

    def rho(self, z, outer, dimple=False):
        return self.R - self.s(z) if dimple else self.R + self.s(z) if outer else self.s(z) - self.R

    def turned(self, z, outer, sign):
        """pi times the integral of (R + sign s)^2 dz from 0 to z (sign -1 for the lemon's
        (s - R)^2 and the dimples' (R - s)^2 alike)."""
        R, r = self.R, self.r
        area = 0.5 * (z * self.s(z) + r * r * math.asin(max(-1.0, min(1.0, z / r))))
        return PI * ((R * R + r * r) * z - z ** 3 / 3 + 2 * R * sign * area)

    def band_area(self, z0, z1, outer):
        """The area of the sheet between the planes z0 < z1 (|z| <= c): 2 pi rho r dv along the
        tube's circle, z = r sin v, rho = R + r cos v on the apple and -R + r cos v on the lemon."""
        v0, v1 = math.asin(z0 / self.r), math.asin(z1 / self.r)
        R = self.R if outer else -self.R
        return 2 * PI * self.r * (R * (v1 - v0) + self.r * (math.sin(v1) - math.sin(v0)))

    def band(self, z0, z1, outer):
        """The volume of the sheet's solid between the planes z0 < z1 (|z| <= c)."""
        sign = 1 if outer else -1
        return self.turned(z1, outer, sign) - self.turned(z0, outer, sign)

    def record(self, outer, minor_sign, seam):
        return torus((0, 0, 0), (0, 0, 1), self.R if outer else -self.R, minor_sign * self.r,
                     turned(seam))


def spindle_band(outer, edges="ellipse", minor_sign=1, seam=37.0, hollow=False, big=False,
                 turn=1):
    """The solid of a spindle torus's sheet (the apple, or the lemon) between two planes across
    its axis: the torus face a band between two circles, the planes' faces discs. With `hollow`
    the band bounds a hole through a cylinder of radius 1.5 times the band's widest circle
    (the torus face the other way round, its planes annuli). The circles are ellipse records, or
    B-spline intcurves of 32 arcs ("spline"), or such intcurves that stray up to 5e-4 off the
    torus between their ends, with tolerances of 6e-4 on their edges ("tolerant") or with
    nothing said in the file ("off"); the
    torus's seam at `seam` degrees (the circles' vertices at 0, a joint of their arcs every 11.25
    degrees; with `turn` -1 the B-splines run clockwise about the axis), its minor radius of the
    sign given (the face turned over to match). `big` takes the torus of the radii of a file
    written from a DXF, 617.36 and 4036.91."""
    t = Spindle(617.3635277726542, 4036.9108949266224) if big else Spindle(3.0, 5.0)
    z0, z1 = -0.55 * t.c, 0.75 * t.c
    r0, r1 = t.rho(z0, outer), t.rho(z1, outer)
    off = 5e-4 if edges in ("tolerant", "off") else 0.0
    tol = 6e-4 if edges == "tolerant" else None
    m = Model()
    v0, v1 = m.vertex((r0, 0, z0), tol), m.vertex((r1, 0, z1), tol)
    along, against = ("forward", "reversed") if turn > 0 else ("reversed", "forward")
    if edges == "ellipse":
        low = m.circle(v0, (0, 0, z0), (0, 0, 1))
        high = m.circle(v1, (0, 0, z1), (0, 0, 1))
        on_bottom, on_top = (low,), (high,)
    else:
        k0, p0 = spline_circle((0, 0, z0), r0, 0.0, 32, off, turn)
        k1, p1 = spline_circle((0, 0, z1), r1, 0.0, 32, off, turn)
        low = m.edge(v0, v0, intcurve(k0, p0), 0.0, 2 * PI, tol)
        high = m.edge(v1, v1, intcurve(k1, p1), 0.0, 2 * PI, tol)
        # A tolerant coedge's curve is its pcurve: the planes' uses carry the B-splines (the
        # planes come first, so that each edge's own coedge is one of theirs).
        on_bottom = (low, lambda sense: plane_pcurve(k0, p0, -1, sense)) if tol else (low,)
        on_top = (high, lambda sense: plane_pcurve(k1, p1, 1, sense)) if tol else (high,)
    volume = t.band(z0, z1, outer)
    # The band counter-clockwise about its outward normal: the lower circle with the material
    # above it, the upper one against it; the other way round about the hole.
    def use(on, sense):
        return (on[0], sense) + tuple(pc(sense) for pc in on[1:])

    band = [[(low, along)], [(high, against)]]
    bottom, top = [use(on_bottom, against)], [use(on_top, along)]
    sense = "forward" if minor_sign > 0 else "reversed"
    side = None
    if hollow:
        band = [[(low, against)], [(high, along)]]
        bottom, top = [use(on_bottom, along)], [use(on_top, against)]
        sense = "reversed" if minor_sign > 0 else "forward"
        wide = 1.5 * max(t.rho(z, outer) for z in (z0, z1, 0.0))
        w0, w1 = m.vertex((wide, 0, z0)), m.vertex((wide, 0, z1))
        outer_low = m.circle(w0, (0, 0, z0), (0, 0, 1))
        outer_high = m.circle(w1, (0, 0, z1), (0, 0, 1))
        side = [[(outer_low, "forward")], [(outer_high, "reversed")]]
        bottom = [[(outer_low, "reversed")], bottom]
        top = [[(outer_high, "forward")], top]
        volume = PI * wide * wide * (z1 - z0) - volume
        side_surface = cone((0, 0, 0), (0, 0, 1), (wide, 0, 0), 0.0, 1.0)
    else:
        bottom, top = [bottom], [top]
    m.face(plane((0, 0, z0), (0, 0, -1), (1, 0, 0)), bottom)
    m.face(plane((0, 0, z1), (0, 0, 1), (1, 0, 0)), top)
    if side:
        m.face(side_surface, side)
    m.face(t.record(outer, minor_sign, seam), band, sense)
    faces = 4 if hollow else 3
    # Edges off the torus hold the solid only to that: the volume to the offset times the area
    # of the band and the discs.
    slack = off * (t.band_area(z0, z1, outer) + PI * (r0 * r0 + r1 * r1))
    return m, faces, volume, slack


def dimpled_apple(seam=37.0):
    """The apple of the torus of radii 617.36 and 4036.91 (as a file written from a DXF has it)
    below a plane across the axis above its upper point on the axis: the plane cuts the outer
    sheet in two circles, the outer one and the one round the dimple, so that the torus face
    holds the point on the axis inside it. Its faces: that torus face (three circles), the
    annulus on top, the disc at the equator. The seam at `seam` degrees."""
    t = Spindle(617.3635277726542, 4036.9108949266224)
    z0 = 0.0
    z1 = 4027.44229641738  # the DXF file's vertex (2124.392, 2136.601) lies on this circle
    r0, ro, ri = t.rho(z0, True), t.rho(z1, True), t.rho(z1, True, dimple=True)
    m = Model()
    v0, vo, vi = m.vertex((r0, 0, z0)), m.vertex((ro, 0, z1)), m.vertex((ri, 0, z1))
    low = m.circle(v0, (0, 0, z0), (0, 0, 1))
    high = m.circle(vo, (0, 0, z1), (0, 0, 1))
    dimple = m.circle(vi, (0, 0, z1), (0, 0, 1))
    m.face(t.record(True, 1, seam), [[(low, "forward")], [(high, "reversed")], [(dimple, "forward")]])
    m.face(plane((0, 0, z0), (0, 0, -1), (1, 0, 0)), [[(low, "reversed")]])
    m.face(plane((0, 0, z1), (0, 0, 1), (1, 0, 0)), [[(high, "forward")], [(dimple, "reversed")]])
    # Below c the apple's whole disc, above it the ring between the outer circle and the dimple's.
    volume = t.band(z0, z1, True) - (t.turned(z1, True, -1) - t.turned(t.c, True, -1))
    return m, 3, volume, 0


def integral(f, a, b, tol=1e-14):
    """The integral of f over [a, b] by adaptive Gauss-Kronrod (7 and 15 points), each interval
    halved until its two rules agree within tol times the whole."""
    xk = [0.991455371120813, 0.949107912342759, 0.864864423359769, 0.741531185599394,
          0.586087235467691, 0.405845151377397, 0.207784955007898, 0.0]
    wk = [0.022935322010529, 0.063092092629979, 0.104790010322250, 0.140653259715525,
          0.169004726639267, 0.190350578064785, 0.204432940075298, 0.209482141084728]
    wg = [0.129484966168870, 0.279705391489277, 0.381830050505119, 0.417959183673469]

    def rule(lo, hi):
        c, h = 0.5 * (lo + hi), 0.5 * (hi - lo)
        kron = wk[7] * f(c)
        gauss = wg[3] * f(c)
        for i in range(7):
            y = f(c - h * xk[i]) + f(c + h * xk[i])
            kron += wk[i] * y
            if i % 2 == 1:
                gauss += wg[i // 2] * y
        return kron * h, gauss * h

    whole = rule(a, b)[0]
    total, stack = 0.0, [(a, b)]
    while stack:
        lo, hi = stack.pop()
        kron, gauss = rule(lo, hi)
        if abs(kron - gauss) <= tol * max(abs(whole), 1e-300) or hi - lo < 1e-15 * (b - a):
            total += kron
        else:
            mid = 0.5 * (lo + hi)
            stack += [(lo, mid), (mid, hi)]
    return total


def segment_area(rho, d):
    """The area of the disc of radius rho beyond a chord at distance d from its centre."""
    if rho <= d:
        return 0.0
    return rho * rho * math.acos(d / rho) - d * math.sqrt(rho * rho - d * d)


def rational_intcurve(knots, poles):
    """An exact intcurve of a rational quadratic B-spline: knot text and (x, y, z, w) poles."""
    return ("intcurve-curve $-1 -1 $-1 forward { exactcur full nurbs 2 open %s %s 0 null_surface "
            "null_surface nullbs nullbs I I 0 0 0 I I } I I #" % (
                knots, " ".join(vec(q) for q in poles)))


def arc(centre, radius, start, end):
    """An arc of the circle about the z axis through `centre` from the angle `start` to `end`
    (radians, counter-clockwise), over [0, end - start]: its curve text and range."""
    major = (radius * math.cos(start), radius * math.sin(start), 0.0)
    curve = "ellipse-curve $-1 -1 $-1 %s 0 0 1 %s 1 I I #" % (vec(centre), vec(major))
    return curve, 0.0, end - start


def cone_slice(d, apex_side):
    """The cone of apex_cone (base radius 5 at z = 0, apex 8 above it, its seam at angle 0) cut by
    the plane x = d, parallel to its axis and d from its apex: the part beyond the plane, or the
    part that holds the apex (`apex_side`). The plane meets the cone in a hyperbola, written as
    one rational quadratic arc (its middle weight r / d), whose vertex lies d / sin(a) from the
    apex on the seam, where the cone's feet swing round by half a turn. Its volume in closed
    form: the part beyond is h / r times the integral of the segments beyond the chord over
    their radii."""
    r, h = 5.0, 8.0
    slant = math.hypot(r, h)
    q = math.sqrt(r * r - d * d)
    m = Model()
    a, b = m.vertex((d, -q, 0)), m.vertex((d, q, 0))
    # The branch from a over the apex's side to b: its ends' tangents meet on y = 0 at the height
    # h q^2 / r^2, its vertex at h (1 - d / r).
    top = h * q * q / (r * r)
    hyperbola = rational_intcurve("2 0 2 1 2", [(d, -q, 0.0, 1.0), (d, 0.0, top, r / d),
                                                (d, q, 0.0, 1.0)])
    branch = m.edge(a, b, hyperbola, 0.0, 1.0)
    chord = m.straight(a, b)
    phi = math.atan2(q, d)
    surface = cone((0, 0, 0), (0, 0, 1), turned(0.0, r), -r / slant, h / slant)
    beyond = (h / r) * ((r ** 3 / 3) * math.acos(d / r) - (2 * d / 3) * r * q +
                        (d ** 3 / 3) * math.log((r + q) / d))
    if apex_side:
        curve, t0, t1 = arc((0, 0, 0), r, phi, 2 * PI - phi)
        rim = m.edge(b, a, curve, t0, t1)
        m.face(surface, [[(rim, "forward"), (branch, "forward")]])
        m.face(plane((d, 0, 0), (1, 0, 0), (0, 1, 0)), [[(chord, "forward"), (branch, "reversed")]])
        m.face(plane((0, 0, 0), (0, 0, -1), (1, 0, 0)), [[(rim, "reversed"), (chord, "reversed")]])
        volume = PI * r * r * h / 3 - beyond
    else:
        curve, t0, t1 = arc((0, 0, 0), r, -phi, phi)
        rim = m.edge(a, b, curve, t0, t1)
        m.face(surface, [[(rim, "forward"), (branch, "reversed")]])
        m.face(plane((d, 0, 0), (-1, 0, 0), (0, 1, 0)), [[(chord, "reversed"), (branch, "forward")]])
        m.face(plane((0, 0, 0), (0, 0, -1), (1, 0, 0)), [[(rim, "reversed"), (chord, "forward")]])
        volume = beyond
    return m, 3, volume, 0


def interpolating_cubic(ts, points, start_tangent, end_tangent):
    """The cubic B-spline through the points at the parameters ts (clamped, a simple knot at each
    inner parameter) with the given derivatives at its ends: its knot text (multiplicity 3 at
    the ends, as SAT writes them) and its poles."""
    n = len(ts) - 1
    knots = [ts[0]] * 4 + list(ts[1:-1]) + [ts[-1]] * 4

    def basis(t, i):
        # The cubic B-spline basis function i at t (Cox-de Boor, the last span closed).
        def b(i, p):
            lo, hi = knots[i], knots[i + p + 1]
            if p == 0:
                return 1.0 if (lo <= t < hi or (t == knots[-1] and lo < hi == t)) else 0.0
            left = right = 0.0
            if knots[i + p] > lo:
                left = (t - lo) / (knots[i + p] - lo) * b(i, p - 1)
            if hi > knots[i + 1]:
                right = (hi - t) / (hi - knots[i + 1]) * b(i + 1, p - 1)
            return left + right
        return b(i, 3)

    count = n + 3
    poles = [None] * count
    poles[0], poles[-1] = points[0], points[-1]
    poles[1] = tuple(p + (ts[1] - ts[0]) / 3 * s for p, s in zip(points[0], start_tangent))
    poles[-2] = tuple(p - (ts[-1] - ts[-2]) / 3 * s for p, s in zip(points[-1], end_tangent))
    # The inner points: row i - 1 of a tridiagonal system in poles 2 .. n.
    rows = []
    for i in range(1, n):
        row = {j: basis(ts[i], j) for j in (i, i + 1, i + 2)}
        rhs = list(points[i])
        for j in (1, count - 2):
            if j in row:
                rhs = [x - row[j] * y for x, y in zip(rhs, poles[j])]
                del row[j]
        rows.append((row, rhs))
    # Forward elimination on the band, then back substitution.
    unknowns = list(range(2, count - 2))
    diag, upper, rhs = {}, {}, {}
    for k, (row, b) in zip(unknowns, rows):
        lower = row.get(k - 1, 0.0)
        d, u, v = row.get(k, 0.0), row.get(k + 1, 0.0), b
        if k - 1 in diag:
            f = lower / diag[k - 1]
            d -= f * upper[k - 1]
            v = [x - f * y for x, y in zip(v, rhs[k - 1])]
        diag[k], upper[k], rhs[k] = d, u, v
    for k in reversed(unknowns):
        v = rhs[k]
        if k + 1 in unknowns:
            v = [x - upper[k] * y for x, y in zip(v, poles[k + 1])]
        poles[k] = tuple(x / diag[k] for x in v)
    text = "%d %s" % (n + 1, " ".join(
        "%s %d" % (num(t), 3 if i in (0, n) else 1) for i, t in enumerate(ts)))
    return text, poles, knots


def evaluate_cubic(knots, poles, t):
    """The point of the clamped cubic B-spline at t (de Boor)."""
    k = max(3, min(len(poles) - 1, next(i for i in range(len(knots) - 1)
                                        if knots[i] <= t < knots[i + 1] or
                                        (t >= knots[-1] and knots[i + 1] == knots[-1]))))
    d = [list(poles[j]) for j in range(k - 3, k + 1)]
    for r in range(1, 4):
        for j in range(3, r - 1, -1):
            i = j + k - 3
            a = (t - knots[i]) / (knots[i + 4 - r] - knots[i]) if knots[i + 4 - r] > knots[i] else 0.0
            d[j] = [(1 - a) * x + a * y for x, y in zip(d[j - 1], d[j])]
    return tuple(d[3])


def lemon_slice(d, tip_side):
    """The lemon of the spindle torus of radii 3 and 5 (its inner sheet, the points on its axis
    at z = +-4) cut by the plane x = d, parallel to its axis and d from both points: the part
    beyond the plane, or the part that holds the points (`tip_side`). The plane meets the lemon
    in a closed curve that turns round within about d of each point, written as a cubic
    B-spline intcurve through its points at parameters spaced along it (finer towards the
    points, within 1e-10 of the torus and the plane between them). Its volume by a numerical
    integral of the segments beyond the chord over the height (to 1e-13)."""
    t = Spindle(3.0, 5.0)
    R, r = t.R, t.r
    zd = math.sqrt(r * r - (R + d) ** 2)  # the height where the sheet's radius is d

    def rho_at(z):
        return t.s(z) - R

    def height(rho):
        return math.sqrt(max(0.0, r * r - (R + rho) ** 2))

    # Points along the curve, counter-clockwise about +x (as the part beyond sees it): from the
    # widest point (d, Y, 0) up the side y > 0 (by the height), round the upper point (by the
    # hyperbolic angle s: y = d sinh s, rho = d cosh s), down the side y < 0 and round the lower
    # point, back to the start. Near the points the samples follow their turn.
    rho1 = 0.5
    s1 = math.acosh(rho1 / d)
    z1 = height(rho1)

    def side(z):
        return math.sqrt(max(0.0, rho_at(z) ** 2 - d * d))

    def turn(s, upper):
        rho = d * math.cosh(s)
        z = height(rho)
        return (d, d * math.sinh(s), z if upper else -z)

    fine = []
    steps = 4000
    for k in range(steps):  # up the side y > 0, z from 0 to z1
        z = z1 * k / steps
        fine.append((d, side(z), z))
    for k in range(steps):  # round the upper point, s from s1 to -s1
        fine.append(turn(s1 - 2 * s1 * k / steps, True))
    for k in range(2 * steps):  # down the side y < 0, z from z1 to -z1
        z = z1 - 2 * z1 * k / (2 * steps)
        fine.append((d, -side(z), z))
    for k in range(steps):  # round the lower point, s from -s1 to s1
        fine.append(turn(-s1 + 2 * s1 * k / steps, False))
    for k in range(steps + 1):  # up the side y > 0, z from -z1 to 0
        z = -z1 + z1 * k / steps
        fine.append((d, side(z), z))
    # Their lengths along the curve.
    length = [0.0]
    for p, q in zip(fine, fine[1:]):
        length.append(length[-1] + math.dist(p, q))

    def off(p):
        # How far a point lies from the lemon and from the plane.
        rho = math.hypot(p[0], p[1])
        return max(abs(math.hypot(rho + R, p[2]) - r), abs(p[0] - d))

    # Knots at the fine samples: spaced by a quarter of the distance from the nearer point on the
    # axis (at least d / 4) and at most 0.25, halved where the spline strays.
    tips = [(0.0, 0.0, t.c), (0.0, 0.0, -t.c)]

    def spacing(p):
        return min(0.25, max(d, min(math.dist(p, q) for q in tips)) / 4)

    chosen = [0]
    for i in range(1, len(fine) - 1):
        if length[i] - length[chosen[-1]] >= spacing(fine[i]):
            chosen.append(i)
    chosen[-1:] = [len(fine) - 1] if length[-1] - length[chosen[-1]] < 0.5 * spacing(fine[-1]) \
        else chosen[-1:] + [len(fine) - 1]
    for _ in range(12):
        ts = [length[i] for i in chosen]
        knots_text, poles, knots = interpolating_cubic(ts, [fine[i] for i in chosen],
                                                       (0.0, 0.0, 1.0), (0.0, 0.0, 1.0))
        worst, refined = 0.0, [chosen[0]]
        for a, b in zip(chosen, chosen[1:]):
            e = off(evaluate_cubic(knots, poles, 0.5 * (length[a] + length[b])))
            worst = max(worst, e)
            if e > 1e-10 and b - a > 1:
                refined.append((a + b) // 2)
            refined.append(b)
        if len(refined) == len(chosen):
            break
        chosen = refined
    assert worst <= 1e-9, worst
    m = Model()
    v = m.vertex(fine[0])
    curve = m.edge(v, v, intcurve(knots_text, poles), 0.0, length[-1])
    surface = t.record(False, 1, 0.0)
    # The part beyond: twice the segments beyond the chord over the heights from 0 to zd, by
    # z = zd - w^2 (the integrand then smooth where the segment vanishes).
    beyond = 2 * integral(lambda w: segment_area(rho_at(zd - w * w), d) * 2 * w, 0.0,
                          math.sqrt(zd))
    if tip_side:
        m.face(surface, [[(curve, "reversed")]])
        m.face(plane((d, 0, 0), (1, 0, 0), (0, 1, 0)), [[(curve, "forward")]])
        volume = t.band(-t.c, t.c, False) - beyond
    else:
        m.face(surface, [[(curve, "forward")]])
        m.face(plane((d, 0, 0), (-1, 0, 0), (0, 1, 0)), [[(curve, "reversed")]])
        volume = beyond
    return m, 2, volume, 0


def cylinder_oblique_cut():
    """The cylinder of radius 5 about the z axis from z = 0 up to the plane z = 8 + 0.6 x: the top
    an ellipse of one vertex (at x = 5, its highest point), the bottom a circle whose vertex lies
    at angle 100; the seam through the ellipse's vertex."""
    r, h, k = 5.0, 8.0, 0.6
    m = Model()
    v0 = m.vertex(turned(100, r))
    v1 = m.vertex((r, 0, h + k * r))
    bottom = m.circle(v0, (0, 0, 0), (0, 0, 1))
    normal = unit((-k, 0, 1))
    ellipse = "ellipse-curve $-1 -1 $-1 %s %s %s %s I I #" % (
        vec((0, 0, h)), vec(normal), vec((r, 0, k * r)), num(1 / math.hypot(1, k)))
    top = m.edge(v1, v1, ellipse, 0.0, 2 * PI)
    m.face(cone((0, 0, 0), (0, 0, 1), (r, 0, 0), 0.0, 1.0),
           [[(bottom, "forward")], [(top, "reversed")]])
    m.face(plane((0, 0, 0), (0, 0, -1), (1, 0, 0)), [[(bottom, "reversed")]])
    m.face(plane((0, 0, h), normal, unit((1, 0, k))), [[(top, "forward")]])
    return m, 3, PI * r * r * h, 0


def cone_frustum():
    """The frustum of the cone about the z axis from radius 5 at z = 0 to radius 3 at z = 4, its
    circles' vertices at angles 0 and 200; the seam through the bottom one."""
    big, small, h = 5.0, 3.0, 4.0
    slant = math.hypot(big - small, h)
    m = Model()
    v0, v1 = m.vertex((big, 0, 0)), m.vertex(turned(200, small)[:2] + (h,))
    bottom = m.circle(v0, (0, 0, 0), (0, 0, 1))
    top = m.circle(v1, (0, 0, h), (0, 0, 1))
    m.face(cone((0, 0, 0), (0, 0, 1), (big, 0, 0), -(big - small) / slant, h / slant),
           [[(bottom, "forward")], [(top, "reversed")]])
    m.face(plane((0, 0, 0), (0, 0, -1), (1, 0, 0)), [[(bottom, "reversed")]])
    m.face(plane((0, 0, h), (0, 0, 1), (1, 0, 0)), [[(top, "forward")]])
    return m, 3, PI * h * (big * big + big * small + small * small) / 3, 0


def sphere_octant():
    """The eighth x, y, z >= 0 of the ball of radius 4: the sphere's face bounded by three
    quarter circles, its pole along (1, 1, 1), 35 degrees from them; the seam through the corner
    on the x axis."""
    r = 4.0
    m = Model()
    o = m.vertex((0, 0, 0))
    x, y, z = m.vertex((r, 0, 0)), m.vertex((0, r, 0)), m.vertex((0, 0, r))

    def quarter(v0, v1, normal, major):
        curve = "ellipse-curve $-1 -1 $-1 0 0 0 %s %s 1 I I #" % (vec(normal), vec(major))
        return m.edge(v0, v1, curve, 0.0, PI / 2)

    xy = quarter(x, y, (0, 0, 1), (r, 0, 0))
    yz = quarter(y, z, (1, 0, 0), (0, r, 0))
    zx = quarter(z, x, (0, 1, 0), (0, 0, r))
    ox, oy, oz = m.straight(o, x), m.straight(o, y), m.straight(o, z)
    pole = unit((1, 1, 1))
    origin = unit((2, -1, -1))  # across the pole, towards the corner on the x axis
    m.face(sphere((0, 0, 0), r, origin, pole),
           [[(xy, "forward"), (yz, "forward"), (zx, "forward")]])
    m.face(plane((0, 0, 0), (0, 0, -1), (1, 0, 0)),
           [[(oy, "forward"), (xy, "reversed"), (ox, "reversed")]])
    m.face(plane((0, 0, 0), (-1, 0, 0), (0, 1, 0)),
           [[(oz, "forward"), (yz, "reversed"), (oy, "reversed")]])
    m.face(plane((0, 0, 0), (0, -1, 0), (0, 0, 1)),
           [[(ox, "forward"), (zx, "reversed"), (oz, "reversed")]])
    return m, 4, PI * r ** 3 / 6, 0


def torus_ring(d=1.5):
    """The ring cut from the torus of radii 10 and 3 about the z axis by the plane z = d: the
    torus's face above it bounded by two circles about the axis, of one vertex each at angle 45;
    the seam through them. Cut a hair beside the outer equator (a small d), where the torus's
    form has its seam round the tube, the outer circle runs alongside that seam."""
    big, small = 10.0, 3.0
    half = math.sqrt(small * small - d * d)
    m = Model()
    outer = m.vertex(turned(45, big + half)[:2] + (d,))
    inner = m.vertex(turned(45, big - half)[:2] + (d,))
    co = m.circle(outer, (0, 0, d), (0, 0, 1))
    ci = m.circle(inner, (0, 0, d), (0, 0, 1))
    m.face(torus((0, 0, 0), (0, 0, 1), big, small, unit((1, 1, 0))),
           [[(co, "forward")], [(ci, "reversed")]])
    m.face(plane((0, 0, d), (0, 0, -1), (1, 0, 0)), [[(co, "reversed")], [(ci, "forward")]])
    # Pappus: the tube's segment above the plane, centred on the circle of radius big.
    segment = small * small * math.acos(d / small) - d * half
    return m, 2, 2 * PI * big * segment, 0


SOLIDS = [
    ("cylinder-seam-0", lambda: cylinder(0)),
    ("cylinder-seam-37", lambda: cylinder(37)),
    ("cylinder-seam-180", lambda: cylinder(180)),
    ("cylinder-seam-300", lambda: cylinder(300)),
    ("cone-apex-seam-0", lambda: apex_cone(0)),
    ("cone-apex-seam-37", lambda: apex_cone(37)),
    ("cone-apex-seam-180", lambda: apex_cone(180)),
    ("cone-apex-seam-300", lambda: apex_cone(300)),
    # The pole 30 degrees off the z axis: the north pole inside the curved face, the seam
    # crossing the equator away from its vertex.
    ("hemisphere-pole-in-face",
     lambda: hemisphere((math.sin(math.radians(30)) * math.cos(math.radians(20)),
                         math.sin(math.radians(30)) * math.sin(math.radians(20)),
                         math.cos(math.radians(30))), (0, 0, 1))),
    # The poles on the equator (one at 90 degrees from its vertex, one at 270).
    ("hemisphere-poles-on-edge", lambda: hemisphere((0, 1, 0), (0, 0, 1))),
    ("torus-half-across-seam", torus_half),
    ("block-hole-seam-120", lambda: block_with_hole(120)),
    ("cylinder-wedge-seam-45", lambda: cylinder_wedge(45)),
    ("notched-wedge-seam-0", lambda: notched_wedge(0)),
    ("notched-wedge-seam-345", lambda: notched_wedge(345)),
    ("frustum-tolerant-edges", lambda: tolerant_frustum(True)),
    ("frustum-file-tolerance", lambda: tolerant_frustum(False)),
    # The cone's base circle 6.5e-4 off it: the surface has a singular end (its apex).
    ("cone-apex-edge-off", lambda: apex_cone(37, 6.5e-4)),
    # A ball bored through: the poles inside the holes; the poles and the seam clear of them;
    # a pole 0.7 degrees beside a hole, the seam through it (the hole's circle sweeps round the
    # pole and crosses the seam there).
    ("napkin-ring-poles-in-holes", lambda: napkin_ring((1, 0, 0), (0, 0, 1))),
    ("napkin-ring-poles-clear", lambda: napkin_ring((0, 0, 1), (0, 1, 0))),
    ("napkin-ring-pole-by-hole",
     lambda: napkin_ring((math.cos(math.radians(18.16)), 0, math.sin(math.radians(18.16))),
                         (1, 0, 0))),
    # Tolerant arcs whose ends lie 1e-3 from the sides' on the cylinder, the seam through the
    # curved face's middle or at one of its sides.
    ("wedge-tolerant-joints-seam-45", lambda: tolerant_wedge(45, 2e-4)),
    ("wedge-tolerant-joints-seam-0", lambda: tolerant_wedge(0, 2e-4)),
    # Spindle tori (radii 3 and 5): bands of either sheet between two planes, bounding the solid
    # or a hole through a cylinder, the minor radius of either sign; the circles exact, B-splines
    # whose seam crossing falls at a joint of their arcs (seam 0) or just beside one, and
    # B-splines off the torus within a tolerance of their own or of none.
    ("spindle-apple-band", lambda: spindle_band(True)),
    ("spindle-lemon-band", lambda: spindle_band(False)),
    ("spindle-apple-band-minor-negative", lambda: spindle_band(True, minor_sign=-1)),
    ("spindle-lemon-band-minor-negative", lambda: spindle_band(False, minor_sign=-1)),
    ("spindle-apple-hole", lambda: spindle_band(True, hollow=True)),
    ("spindle-lemon-hole-minor-negative", lambda: spindle_band(False, minor_sign=-1, hollow=True)),
    ("spindle-apple-spline-seam-at-joint", lambda: spindle_band(True, "spline", seam=0.0)),
    ("spindle-apple-spline-seam-before-joint",
     lambda: spindle_band(True, "spline", seam=11.25 - 1e-6)),
    ("spindle-apple-spline-seam-after-joint",
     lambda: spindle_band(True, "spline", seam=11.25 + 1e-6)),
    ("spindle-apple-spline-clockwise-seam-before-joint",
     lambda: spindle_band(True, "spline", seam=-11.25 + 1e-6, turn=-1)),
    ("spindle-lemon-spline-clockwise-seam-after-joint",
     lambda: spindle_band(False, "spline", seam=-11.25 - 1e-6, turn=-1)),
    ("spindle-apple-tolerant-edges", lambda: spindle_band(True, "tolerant", seam=22.5 + 1e-6)),
    ("spindle-lemon-edges-off", lambda: spindle_band(False, "off", seam=22.5 - 1e-6)),
    ("spindle-apple-edges-off-clockwise",
     lambda: spindle_band(True, "off", seam=-22.5 + 1e-6, turn=-1)),
    ("spindle-lemon-hole-edges-off",
     lambda: spindle_band(False, "off", minor_sign=-1, seam=1e-6, hollow=True)),
    # The radii of the DXF file: a band of each sheet, and the apple with a dimple in its face.
    ("spindle-apple-band-dxf", lambda: spindle_band(True, big=True)),
    ("spindle-lemon-band-dxf", lambda: spindle_band(False, "spline", seam=1e-6, big=True)),
    ("spindle-apple-dimpled-dxf", dimpled_apple),
    # The apex cone cut by a plane parallel to its axis 1e-3 and 1e-5 of its base's diameter from
    # the apex (its hyperbola one rational arc whose vertex lies on the seam; closer, its middle
    # weight would spread beyond what a reader takes), either part; the lemon of the spindle
    # torus of radii 3 and 5 cut likewise 1e-3 to 1e-7 beside its two points on the axis.
    ("cone-apex-slice-1e-3-far-side", lambda: cone_slice(1e-2, False)),
    ("cone-apex-slice-1e-3-apex-side", lambda: cone_slice(1e-2, True)),
    ("cone-apex-slice-1e-5-far-side", lambda: cone_slice(1e-4, False)),
    ("cone-apex-slice-1e-5-apex-side", lambda: cone_slice(1e-4, True)),
    ("spindle-lemon-slice-1e-3-far-side", lambda: lemon_slice(8e-3, False)),
    ("spindle-lemon-slice-1e-3-tip-side", lambda: lemon_slice(8e-3, True)),
    ("spindle-lemon-slice-1e-5-far-side", lambda: lemon_slice(8e-5, False)),
    ("spindle-lemon-slice-1e-5-tip-side", lambda: lemon_slice(8e-5, True)),
    ("spindle-lemon-slice-1e-7-far-side", lambda: lemon_slice(8e-7, False)),
    ("spindle-lemon-slice-1e-7-tip-side", lambda: lemon_slice(8e-7, True)),
    # Solids whose seams the seam-vertex test turns beside a vertex of their faces (with
    # cylinder-seam-0, the band between two full circles), and a torus cut a hair beside its
    # outer equator, where its form has its seam round the tube.
    ("cylinder-oblique-cut", cylinder_oblique_cut),
    ("cone-frustum", cone_frustum),
    ("sphere-octant-pole-clear", sphere_octant),
    ("torus-ring", torus_ring),
    ("torus-cut-1e-9-above-its-equator", lambda: torus_ring(1e-9)),
    ("torus-cut-1e-7-above-its-equator", lambda: torus_ring(1e-7)),
    ("torus-cut-1e-5-above-its-equator", lambda: torus_ring(1e-5)),
    ("torus-cut-1e-5-below-its-equator", lambda: torus_ring(-1e-5)),
]


def main(solids=SOLIDS, usage=__doc__):
    """Writes the solids, (name, maker) pairs, into the folder the command line names."""
    if len(sys.argv) != 2:
        sys.exit(usage)
    folder = sys.argv[1]
    table = []
    for name, make in solids:
        model, faces, volume, slack = make()
        with open(os.path.join(folder, name + ".sat"), "w") as out:
            out.write(model.text())
        table.append("%s.sat %d %s %s" % (name, faces, num(volume), num(slack)))
    print("\n".join(table))


if __name__ == "__main__":
    main()
