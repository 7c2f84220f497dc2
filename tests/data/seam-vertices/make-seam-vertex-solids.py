#!/usr/bin/env python3
"""Writes solids on periodic surfaces whose seams the seam-vertex test turns beside a vertex of
their faces, as SAT 700, each with its volume in closed form: a cylinder's band between two full
circles, a cylinder cut by an oblique plane, a cone's frustum, an eighth of a ball whose sphere's
pole lies clear of its edges, and a ring cut from a torus by a plane across its axis; and the
same ring cut a hair beside the torus's outer equator, along its seam round the tube.

    make-seam-vertex-solids.py DIR     writes every solid into DIR and prints the table of volumes

The solids are built with the Model of ../seams/make-seam-solids.py. Each line of the table reads:
file name, faces, volume, and the slack the volume is held to (0 for 1e-6 relative).
"""
import importlib.util
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))
_spec = importlib.util.spec_from_file_location(
    "seam_solids", os.path.join(HERE, "..", "seams", "make-seam-solids.py"))
seams = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(seams)

PI = math.pi
num, vec, unit, Model = seams.num, seams.vec, seams.unit, seams.Model
plane, cone, sphere, torus = seams.plane, seams.cone, seams.sphere, seams.torus


def disc_faces(m, bottom, top, low, high):
    """The discs that close a band between the circles `bottom` (at height `low`) and `top`
    (an edge about the z axis, both run counter-clockwise about +z)."""
    m.face(plane((0, 0, low), (0, 0, -1), (1, 0, 0)), [[(bottom, "reversed")]])
    m.face(plane((0, 0, high), (0, 0, 1), (1, 0, 0)), [[(top, "forward")]])


def cylinder_band():
    """Radius 5, height 8 about the z axis, between two full circles of one vertex each, both at
    angle 30 (the seam through them)."""
    r, h = 5.0, 8.0
    m = Model()
    v0, v1 = m.vertex(seams.turned(30, r)), m.vertex(seams.turned(30, r)[:2] + (h,))
    bottom = m.circle(v0, (0, 0, 0), (0, 0, 1))
    top = m.circle(v1, (0, 0, h), (0, 0, 1))
    m.face(cone((0, 0, 0), (0, 0, 1), seams.turned(30, r), 0.0, 1.0),
           [[(bottom, "forward")], [(top, "reversed")]])
    disc_faces(m, bottom, top, 0.0, h)
    return m, 3, PI * r * r * h, 0


def cylinder_oblique_cut():
    """The cylinder of radius 5 about the z axis from z = 0 up to the plane z = 8 + 0.6 x: the top
    an ellipse of one vertex (at x = 5, its highest point), the bottom a circle whose vertex lies
    at angle 100; the seam through the ellipse's vertex."""
    r, h, k = 5.0, 8.0, 0.6
    m = Model()
    v0 = m.vertex(seams.turned(100, r))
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
    v0, v1 = m.vertex((big, 0, 0)), m.vertex(seams.turned(200, small)[:2] + (h,))
    bottom = m.circle(v0, (0, 0, 0), (0, 0, 1))
    top = m.circle(v1, (0, 0, h), (0, 0, 1))
    m.face(cone((0, 0, 0), (0, 0, 1), (big, 0, 0), -(big - small) / slant, h / slant),
           [[(bottom, "forward")], [(top, "reversed")]])
    disc_faces(m, bottom, top, 0.0, h)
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
    outer = m.vertex(seams.turned(45, big + half)[:2] + (d,))
    inner = m.vertex(seams.turned(45, big - half)[:2] + (d,))
    co = m.circle(outer, (0, 0, d), (0, 0, 1))
    ci = m.circle(inner, (0, 0, d), (0, 0, 1))
    m.face(torus((0, 0, 0), (0, 0, 1), big, small, unit((1, 1, 0))),
           [[(co, "forward")], [(ci, "reversed")]])
    m.face(plane((0, 0, d), (0, 0, -1), (1, 0, 0)), [[(co, "reversed")], [(ci, "forward")]])
    # Pappus: the tube's segment above the plane, centred on the circle of radius big.
    segment = small * small * math.acos(d / small) - d * half
    return m, 2, 2 * PI * big * segment, 0


SOLIDS = [
    ("cylinder-band", cylinder_band),
    ("cylinder-oblique-cut", cylinder_oblique_cut),
    ("cone-frustum", cone_frustum),
    ("sphere-octant-pole-clear", sphere_octant),
    ("torus-ring", torus_ring),
    ("torus-cut-1e-9-above-its-equator", lambda: torus_ring(1e-9)),
    ("torus-cut-1e-7-above-its-equator", lambda: torus_ring(1e-7)),
    ("torus-cut-1e-5-above-its-equator", lambda: torus_ring(1e-5)),
    ("torus-cut-1e-5-below-its-equator", lambda: torus_ring(-1e-5)),
]

if __name__ == "__main__":
    seams.main(SOLIDS, __doc__)
