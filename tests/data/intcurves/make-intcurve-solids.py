#!/usr/bin/env python3
"""Writes small solids whose edges are intcurves bounded inside their knots, as SAT 700, each with
a volume in closed form.

A writer that approximates the intersection of two surfaces stores a B-spline and may bound it a
little inside its knots (by 1e-6, in the subtype's range, in the intcurve record's own range or in
both) while its edges run to the knots' ends, past the bound, or stop at the bound; a closed curve
then is no longer closed between its bounds. Its edges may be tolerant edges whose curves the
reader takes from their coedges' parameter-space curves, which run with or against their
B-splines. These solids put all of that where the import must cope with it, on a torus whose
normal points at the tube's centre line (minor radius -5) or away from it, cut by a plane.

    make-intcurve-solids.py DIR     writes every solid into DIR and prints the table of volumes

Each line of the table reads: file name, faces, volume, and the slack the volume is held to (0
for 1e-6 relative); tests/oracle/ZvSeamSolidsTest.cpp holds the same table.
"""
import importlib.util
import math
import os
import sys

_HERE = os.path.dirname(os.path.abspath(__file__))
_SPEC = importlib.util.spec_from_file_location(
    "make_seam_solids", os.path.join(_HERE, "..", "seams", "make-seam-solids.py"))
seams = importlib.util.module_from_spec(_SPEC)
_SPEC.loader.exec_module(seams)
Model, num, vec, unit, plane, torus = (seams.Model, seams.num, seams.vec, seams.unit, seams.plane,
                                       seams.torus)

PI = math.pi
BOUND = 1e-6  # how far inside its knots the writer bounds a curve

# The torus of the solids: centre, axis, reference direction, radii; the plane x' = H cuts it.
CENTRE = (-465.0, 755.0, -295.0)
AXIS = (1.0, 0.0, 0.0)
REFERENCE = (0.0, 0.0, 1.0)
MAJOR, MINOR, H = 10.0, 5.0, 3.0


def add(a, b, k=1.0):
    return tuple(x + k * y for x, y in zip(a, b))


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


Y_AXIS = cross(AXIS, REFERENCE)  # the torus's v = 90 degrees


def radial(v):
    """The unit direction from the torus's axis at the angle v about it."""
    return add(tuple(math.cos(v) * c for c in REFERENCE), Y_AXIS, math.sin(v))


def ring_point(radius, v):
    """The point of the circle of the radius about the axis in the plane x' = H."""
    return add(add(CENTRE, AXIS, H), radial(v), radius)


def tube_angle(radius, minor):
    """SAT's u of the torus (the angle about the tube, its first parameter) of the circle of the
    radius in the plane x' = H, for the signed minor radius: there (R + r cos u) = radius and
    r sin u = H."""
    return math.atan2(H / minor, (radius - MAJOR) / minor)


class Arc:
    """The arc of the circle of the radius in the plane x' = H from the angle a0 to a1 about the
    axis (either way round), as a rational quadratic B-spline of spans of at most 90 degrees over
    the knots k0 to k1; `along` makes the B-spline run from a0 to a1, else from a1 to a0."""

    def __init__(self, radius, a0, a1, k0, k1, along=True):
        self.radius, self.a0, self.a1, self.k0, self.k1, self.along = radius, a0, a1, k0, k1, along
        self.spans = max(1, int(math.ceil(abs(a1 - a0) / (PI / 2) - 1e-9)))

    def angles(self):
        """The angles of the B-spline's start and end."""
        return (self.a0, self.a1) if self.along else (self.a1, self.a0)

    def knots(self):
        return [self.k0 + (self.k1 - self.k0) * i / self.spans for i in range(self.spans + 1)]

    def poles(self, project):
        """The weighted poles (x..., w) with every point mapped by `project`."""
        b0, b1 = self.angles()
        step = (b1 - b0) / self.spans
        w = math.cos(step / 2)
        poles = []
        for i in range(self.spans):
            s = b0 + i * step
            if i == 0:
                poles.append(project(ring_point(self.radius, s)) + (1.0,))
            middle = add(add(CENTRE, AXIS, H), radial(s + step / 2), self.radius / w)
            poles.append(project(middle) + (w,))
            poles.append(project(ring_point(self.radius, s + step)) + (1.0,))
        return poles

    def angle_at(self, t):
        """The angle about the axis of the B-spline's point at t."""
        b0, b1 = self.angles()
        step = (b1 - b0) / self.spans
        knots = self.knots()
        i = min(self.spans - 1, max(0, int((t - self.k0) / (self.k1 - self.k0) * self.spans)))
        s = (t - knots[i]) / (knots[i + 1] - knots[i])
        # On the rational quadratic arc of the half angle h the angle from its middle is a with
        # tan(a / 2) = tan(h / 2) (2s - 1).
        h = step / 2
        return b0 + i * step + h + 2 * math.atan(math.tan(h / 2) * (2 * s - 1))

    def parameter_at(self, angle):
        """The B-spline's parameter of the point at the angle about the axis."""
        lo, hi = self.k0, self.k1
        b0, b1 = self.angles()
        sign = 1 if b1 > b0 else -1
        for _ in range(200):
            mid = (lo + hi) / 2
            if sign * (self.angle_at(mid) - angle) < 0:
                lo = mid
            else:
                hi = mid
        return (lo + hi) / 2

    def point_at(self, t):
        return ring_point(self.radius, self.angle_at(t))

    def block(self, project, dimension):
        knots = " ".join("%s %d" % (num(k), 2) for k in self.knots())
        rows = " ".join(" ".join(num(c) for c in p[:dimension]) + " " + num(p[-1])
                        for p in self.poles(project))
        return "nurbs 2 open %d %s %s" % (self.spans + 1, knots, rows)


def identity(p):
    return p


def torus_definition(minor):
    return "torus %s %s %s %s %s forward_v I I I I" % (vec(CENTRE), vec(AXIS), num(MAJOR),
                                                      num(minor), vec(REFERENCE))


PLANE_ROOT = add(CENTRE, AXIS, H)
PLANE_NORMAL = tuple(-c for c in AXIS)
PLANE_U = REFERENCE
PLANE_V = cross(PLANE_NORMAL, PLANE_U)


def plane_definition():
    return "plane %s %s %s forward_v I I I I" % (vec(PLANE_ROOT), vec(PLANE_NORMAL), vec(PLANE_U))


def on_plane(p):
    d = add(p, PLANE_ROOT, -1)
    return (sum(a * b for a, b in zip(d, PLANE_U)), sum(a * b for a, b in zip(d, PLANE_V)))


def interval(bounds):
    return "I I" if bounds is None else "F %s F %s" % (num(bounds[0]), num(bounds[1]))


def surfintcur(arc, minor, sense, subtype_bound, record_bound):
    """The intcurve record of the arc between the torus and the plane: `sense` "reversed" when
    the record runs against its B-spline; the bounds (in the B-spline's parameters) of the
    subtype's range and of the record's own range (in the record's, negated when reversed),
    None for unbounded."""
    if record_bound is not None and sense == "reversed":
        record_bound = (-record_bound[1], -record_bound[0])
    return ("intcurve-curve $-1 -1 $-1 %s { surfintcur full %s 1e-10 %s %s nullbs nullbs %s 0 0 0 }"
            " %s #") % (sense, arc.block(identity, 3), torus_definition(minor), plane_definition(),
                        interval(subtype_bound), interval(record_bound))


def edge_on(m, arc, sense, t0, t1, v0, v1, minor, bound, tolerance=None):
    """An edge from the vertex v0 to v1 over the B-spline's [t0, t1], t0 < t1 when the edge runs
    along the B-spline; `sense` is the record's; `bound` where the writer bounds the curve:
    "subtype", "record", "both" or None."""
    inside = (arc.k0 + BOUND, arc.k1 - BOUND)
    record = surfintcur(arc, minor, sense, inside if bound in ("subtype", "both") else None,
                        inside if bound in ("record", "both") else None)
    # The edge's parameters are the record's: negated where it runs against the B-spline.
    s0, s1 = (t0, t1) if sense == "forward" else (-t0, -t1)
    return m.edge(v0, v1, record, s0, s1, tolerance)


def pcurve_record(block, coedge_reversed, record_reversed, surface):
    """A pcurve record of its own holding `block`: the parameter-space B-spline that runs along the
    edge over the edge's parameters when `along` is given to the block maker, else the other way
    at the negated ones. A pcurve runs along its coedge over the coedge's range (the edge's,
    negated for a reversed coedge), and a reversed record runs its B-spline backwards at the
    negated parameters."""
    return "pcurve $-1 -1 $-1 0 %s { exppc %s 1e-10 %s } 0 0 #" % (
        "reversed" if record_reversed else "forward", block(coedge_reversed == record_reversed),
        surface)


def torus_block(u, v0, v1, lo, hi):
    """The line (u, v0) to (u, v1) of the torus's parameters over [lo, hi], or the other way."""
    def block(along):
        a, b, k0, k1 = ((u, v0), (u, v1), lo, hi) if along else ((u, v1), (u, v0), -hi, -lo)
        return "nubs 1 open 2 %s 1 %s 1 %s %s %s %s" % (num(k0), num(k1), num(a[0]), num(a[1]),
                                                      num(b[0]), num(b[1]))
    return block


def plane_block(radius, a0, a1, lo, hi):
    """The arc from the angle a0 to a1 in the plane's parameters over [lo, hi], or the other way."""
    def block(along):
        arc = Arc(radius, a0, a1, lo, hi, True) if along else Arc(radius, a0, a1, -hi, -lo, False)
        return arc.block(on_plane, 2)
    return block


def ring_cap(minor, sense, bound, at_bound=False, tolerant=False, closure_split=0.7227):
    """The part x' >= H of the solid torus: a band of the torus between two circles (radii 14 and
    6) and the ring of the plane x' = H between them. Each circle is one closed intcurve over the
    knots [0, 3.49779142867] (the B-spline's start and end on the torus's reference direction),
    split by a second vertex at `closure_split` of the turn into two edges, the second of which
    ends at the knots' end. With `at_bound` the vertex at the closure sits where the curve's
    bound is (1e-6 into the knots), a tolerant vertex. With `tolerant` the edges are tolerant
    edges whose curves come from their coedges' parameter-space curves: on the torus first (a
    pcurve record reversed on the outer circle), on the plane the partner's."""
    L = 3.49779142867
    m = Model()
    face_torus, face_plane = [], []
    uses = {"torus": [], "plane": []}
    for radius, outer in ((14.0, True), (6.0, False)):
        # The B-spline runs with increasing angle about the axis for a forward record, the other
        # way for a reversed one.
        along = sense == "forward"
        arc = Arc(radius, 0.0, 2 * PI, 0.0, L, along)
        split = 2 * PI * closure_split
        ts = arc.parameter_at(split)
        closure_point = arc.point_at(arc.k0 + BOUND) if at_bound else ring_point(radius, 0.0)
        v_closure = m.vertex(closure_point, 5e-5 if at_bound or tolerant else None)
        v_split = m.vertex(ring_point(radius, split), 5e-5 if tolerant else None)
        edge_tolerance = 1e-6 if tolerant else None
        if along:
            # First edge from the closure (the knots' start) to the split, then on to the knots' end.
            e1 = edge_on(m, arc, sense, 0.0 if not at_bound else BOUND, ts, v_closure, v_split,
                         minor, bound, edge_tolerance)
            e2 = edge_on(m, arc, sense, ts, L, v_split, v_closure, minor, bound, edge_tolerance)
        else:
            # The B-spline runs from angle 2 pi down to 0: the edge from the closure to the split
            # runs along the record, which is reversed.
            e1 = edge_on(m, arc, sense, L, ts, v_closure, v_split, minor, bound, edge_tolerance)
            e2 = edge_on(m, arc, sense, ts, 0.0 if not at_bound else BOUND, v_split, v_closure,
                         minor, bound, edge_tolerance)
        u = tube_angle(radius, minor)
        # On the torus the outer circle runs with increasing angle, the inner one against it; on
        # the plane the other way.
        torus_way = "forward" if outer else "reversed"
        plane_way = "reversed" if outer else "forward"
        for e, a0, a1 in ((e1, 0.0, split), (e2, split, 2 * PI)):
            if tolerant:
                _, _, _, lo, hi, _ = m.edges[e]
                # Every pairing of the coedge's and the pcurve record's senses: the records of the
                # outer circle's pcurves reversed on the torus, those of the inner on the plane.
                t_pc = pcurve_record(torus_block(u, a0, a1, lo, hi), torus_way == "reversed", outer,
                                     torus_definition(minor))
                p_pc = pcurve_record(plane_block(radius, a0, a1, lo, hi), plane_way == "reversed",
                                     not outer, plane_definition())
                uses["torus"].append((e, torus_way, t_pc))
                uses["plane"].append((e, plane_way, p_pc))
            else:
                uses["torus"].append((e, torus_way))
                uses["plane"].append((e, plane_way))
    # Loops: each circle's two edges in the order their directions chain.
    def loop(list_of_uses, first, second):
        a, b = list_of_uses[first], list_of_uses[second]
        return [a, b] if a[1] == "forward" else [b, a]
    face_torus = [loop(uses["torus"], 0, 1), loop(uses["torus"], 2, 3)]
    face_plane = [loop(uses["plane"], 0, 1), loop(uses["plane"], 2, 3)]
    m.face(torus(CENTRE, AXIS, MAJOR, minor, REFERENCE), face_torus,
           "forward" if minor > 0 else "reversed")
    m.face(plane(PLANE_ROOT, PLANE_NORMAL, PLANE_U), face_plane)
    segment = MINOR * MINOR * math.acos(H / MINOR) - H * math.sqrt(MINOR * MINOR - H * H)
    return m, 2, 2 * PI * MAJOR * segment, 0


def half_cap(minor, sense, bound, tolerant=False):
    """The half y' <= 0 of the ring cap, cut by the plane through the torus's axis and its
    reference direction: its two circles are half circles, each one open intcurve over the knots
    [0, 2.1] bounded inside them, whose edge runs from the knots' start to their end (past both
    bounds); the cut's two faces are circular segments between a straight and an arc of the
    tube. With `tolerant` the half circles are tolerant edges from their coedges' pcurves, the
    torus's first."""
    L = 2.1
    m = Model()
    along = sense == "forward"
    ends = {}
    halves = {}
    for radius in (14.0, 6.0):
        arc = Arc(radius, 0.0, PI, 0.0, L, along)
        a = m.vertex(ring_point(radius, 0.0), 5e-5 if tolerant else None)
        b = m.vertex(ring_point(radius, PI), 5e-5 if tolerant else None)
        ends[radius] = (a, b)
        t0, t1 = (0.0, L) if along else (L, 0.0)
        halves[radius] = (arc, edge_on(m, arc, sense, t0, t1, a, b, minor, bound,
                                       1e-6 if tolerant else None))
    (ao, bo), (ai, bi) = ends[14.0], ends[6.0]
    eo, ei = halves[14.0][1], halves[6.0][1]
    sa, sb = m.straight(ai, ao), m.straight(bi, bo)

    def meridian(v, start, end):
        """The arc of the tube's circle at the angle v from the outer circle's point over the top
        (x' = 5) to the inner one's."""
        centre = add(CENTRE, radial(v), MAJOR)
        major = add(tuple(H * c for c in AXIS), radial(v), 4.0)
        normal = tuple(-c for c in cross(AXIS, radial(v)))
        curve = "ellipse-curve $-1 -1 $-1 %s %s %s 1 I I #" % (vec(centre), vec(normal), vec(major))
        return m.edge(start, end, curve, 0.0, math.atan2(24.0, -7.0))

    ma, mb = meridian(0.0, ao, ai), meridian(PI, bo, bi)

    def uses(edge, way, surface):
        if not tolerant or edge not in (eo, ei):
            return (edge, way)
        arc = halves[14.0][0] if edge == eo else halves[6.0][0]
        _, _, _, lo, hi, _ = m.edges[edge]
        if surface == "torus":
            block = torus_block(tube_angle(arc.radius, minor), 0.0, PI, lo, hi)
            return (edge, way, pcurve_record(block, way == "reversed", edge == eo,
                                             torus_definition(minor)))
        block = plane_block(arc.radius, 0.0, PI, lo, hi)
        return (edge, way, pcurve_record(block, way == "reversed", edge != eo, plane_definition()))

    m.face(torus(CENTRE, AXIS, MAJOR, minor, REFERENCE),
           [[uses(eo, "forward", "torus"), (mb, "forward"), uses(ei, "reversed", "torus"),
             (ma, "reversed")]], "forward" if minor > 0 else "reversed")
    m.face(plane(PLANE_ROOT, PLANE_NORMAL, PLANE_U),
           [[uses(eo, "reversed", "plane"), (sa, "reversed"), uses(ei, "forward", "plane"),
             (sb, "forward")]])
    cut = tuple(-c for c in Y_AXIS)
    m.face(plane(CENTRE, cut, REFERENCE), [[(sa, "forward"), (ma, "forward")]])
    m.face(plane(CENTRE, cut, REFERENCE), [[(sb, "reversed"), (mb, "reversed")]])
    segment = MINOR * MINOR * math.acos(H / MINOR) - H * math.sqrt(MINOR * MINOR - H * H)
    return m, 4, PI * MAJOR * segment, 0


SOLIDS = [
    # Bounded in the subtype's range (the reader's own), edges past the bound at the knots' end.
    ("ring-cap-bounded-subtype", lambda: ring_cap(-MINOR, "forward", "subtype")),
    # Bounded in the record's range only, the records reversed, the torus facing out.
    ("ring-cap-bounded-record-reversed", lambda: ring_cap(MINOR, "reversed", "record")),
    # Bounded in both; the vertex at the closure where the bound is, 1e-5 from the knots' end.
    ("ring-cap-vertex-at-bound", lambda: ring_cap(-MINOR, "forward", "both", at_bound=True)),
    # Tolerant edges from their coedges' pcurves on the torus facing in.
    ("ring-cap-tolerant", lambda: ring_cap(-MINOR, "forward", "both", tolerant=True)),
    ("ring-cap-tolerant-reversed", lambda: ring_cap(-MINOR, "reversed", "subtype", tolerant=True)),
    # Open intcurves bounded inside their knots at both ends, their edges past both bounds.
    ("half-cap-bounded-subtype", lambda: half_cap(-MINOR, "forward", "subtype")),
    ("half-cap-bounded-reversed", lambda: half_cap(MINOR, "reversed", "both")),
    ("half-cap-tolerant", lambda: half_cap(-MINOR, "forward", "record", tolerant=True)),
]


if __name__ == "__main__":
    seams.main(SOLIDS, __doc__)
