#!/usr/bin/env python3
"""Writes solids whose spheres' faces are bounded by edges, as SAT 700, each with its volume in
closed form: the file's own frames put the poles away from the edges; the pole-solids test turns
each sphere's frame to put a pole beside an edge.

    make-pole-solids.py DIR     writes every solid into DIR and prints the table of volumes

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
plane, cone, sphere = seams.plane, seams.cone, seams.sphere


def add(a, b):
    return tuple(x + y for x, y in zip(a, b))


def sub(a, b):
    return tuple(x - y for x, y in zip(a, b))


def scale(s, a):
    return tuple(s * x for x in a)


def dot(a, b):
    return sum(x * y for x, y in zip(a, b))


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def across(v, axis):
    """A unit vector at right angles to the axis, from v."""
    axis = unit(axis)
    w = sub(v, scale(dot(v, axis), axis))
    if math.sqrt(dot(w, w)) < 1e-9:
        w = cross(axis, (1, 0, 0) if abs(axis[0]) < 0.9 else (0, 1, 0))
    return unit(w)


def ball_with_flat():
    """The ball of radius 4 about the origin less its cap above z = 3.9: a small flat (radius
    0.89, 12.8 degrees seen from the centre) on top. The sphere's pole points along -z and along
    x in the file (both poles 77 degrees from the flat's circle)."""
    r, h = 4.0, 3.9
    a = math.sqrt(r * r - h * h)
    m = Model()
    v = m.vertex((a, 0, h))
    rim = m.circle(v, (0, 0, h), (0, 0, 1))
    m.face(sphere((0, 0, 0), r, (0, 0, 1), (1, 0, 0)), [[(rim, "reversed")]])
    m.face(plane((0, 0, h), (0, 0, 1), (1, 0, 0)), [[(rim, "forward")]])
    cap = r - h
    return m, 2, 4 * PI * r ** 3 / 3 - PI * cap * cap * (3 * r - cap) / 3, 0


def rounded_box():
    """The box 6 by 4 by 3 about the origin with every edge and corner rounded by 0.5: six planes,
    twelve quarter cylinders and eight corner octants of spheres, each bounded by three quarter
    circles (arcs of great circles). Each corner's sphere has its pole along the box's diagonal
    there (clear of its arcs) and its reference across it."""
    r = 0.5
    half = (3.0 - r, 2.0 - r, 1.5 - r)  # the inner box's half sizes
    axes = ((1, 0, 0), (0, 1, 0), (0, 0, 1))
    m = Model()
    # The three vertices of each corner: vert[(sx, sy, sz)][k] off the corner's centre along k.
    signs = [(sx, sy, sz) for sx in (-1, 1) for sy in (-1, 1) for sz in (-1, 1)]
    centre = {s: tuple(s[k] * half[k] for k in range(3)) for s in signs}
    vert = {}
    for s in signs:
        vert[s] = [m.vertex(add(centre[s], scale(r * s[k], axes[k]))) for k in range(3)]
    # Arcs: in the plane through the corner's centre across axis k, from the vertex along i to
    # the vertex along j (i < j, the two other axes).
    arc = {}
    for s in signs:
        for k in range(3):
            i, j = [x for x in range(3) if x != k]
            p, q = scale(r * s[i], axes[i]), scale(r * s[j], axes[j])
            normal = unit(cross(p, q))
            curve = "ellipse-curve $-1 -1 $-1 %s %s %s 1 I I #" % (vec(centre[s]), vec(normal), vec(p))
            arc[(s, k)] = m.edge(vert[s][i], vert[s][j], curve, 0.0, PI / 2)
    # Straights: along axis k, between the corners that differ in sign k only, on the face
    # along axis i (the vertex along i of each corner).
    line = {}
    for s in signs:
        for k in range(3):
            if s[k] > 0:
                continue
            t = tuple(-s[x] if x == k else s[x] for x in range(3))
            for i in range(3):
                if i != k:
                    line[(s, k, i)] = m.straight(vert[s][i], vert[t][i])

    def faces_of_edges(edges, normal_at, middle):
        """One loop, its edges in cyclic order, turned to run counter-clockwise about the
        outward normal at `middle`."""
        uses = []
        first = m.edges[edges[0]]
        second = m.edges[edges[1]]
        at = first[1] if first[1] in (second[0], second[1]) else first[0]
        uses.append((edges[0], "forward" if at == first[1] else "reversed"))
        for e in edges[1:]:
            v0, v1 = m.edges[e][0], m.edges[e][1]
            if v0 == at:
                uses.append((e, "forward"))
                at = v1
            else:
                assert v1 == at
                uses.append((e, "reversed"))
                at = v0
        # The loop's vertices in order, and the sense of its turning about the normal.
        points = []
        for e, sense in uses:
            v0, v1 = m.edges[e][0], m.edges[e][1]
            points.append(m.points[v0 if sense == "forward" else v1][0])
        area = (0.0, 0.0, 0.0)
        for a, b in zip(points, points[1:] + points[:1]):
            area = add(area, cross(sub(a, middle), sub(b, middle)))
        if dot(area, normal_at) < 0:
            uses = [(e, "reversed" if sense == "forward" else "forward") for e, sense in reversed(uses)]
        return [uses]

    # Planes: the face across axis k on side s: its four straights in cyclic order.
    for k in range(3):
        i, j = [x for x in range(3) if x != k]
        for side in (-1, 1):
            def corner(a, b):
                s = [0, 0, 0]
                s[k], s[i], s[j] = side, a, b
                return tuple(s)
            # Edges along i (at b = -1, +1) and along j (at a = -1, +1), on the face along k.
            e_i = {b: line[(corner(-1, b), i, k)] for b in (-1, 1)}
            e_j = {a: line[(corner(a, -1), j, k)] for a in (-1, 1)}
            edges = [e_i[-1], e_j[1], e_i[1], e_j[-1]]
            normal = scale(side, axes[k])
            root = scale(side * (half[k] + r), axes[k])
            m.face(plane(root, normal, axes[i]), faces_of_edges(edges, normal, root))
    # Quarter cylinders along axis k at the signs (a, b) of the two other axes i, j.
    for k in range(3):
        i, j = [x for x in range(3) if x != k]
        for a in (-1, 1):
            for b in (-1, 1):
                def corner(c):
                    s = [0, 0, 0]
                    s[k], s[i], s[j] = c, a, b
                    return tuple(s)
                low, high = corner(-1), corner(1)
                edges = [line[(low, k, i)], arc[(high, k)], line[(low, k, j)], arc[(low, k)]]
                out = unit(add(scale(a, axes[i]), scale(b, axes[j])))
                middle = add(scale(a * half[i], axes[i]), scale(b * half[j], axes[j]))
                axis_point = scale(-half[k], axes[k])
                major = scale(r * a, axes[i])
                surface = cone(add(middle, axis_point), axes[k], major, 0.0, 1.0)
                m.face(surface, faces_of_edges(edges, out, add(middle, scale(r, out))))
    # Corner octants: the sphere's pole along the corner's diagonal.
    for s in signs:
        out = unit(s)
        edges = [arc[(s, 2)], arc[(s, 0)], arc[(s, 1)]]
        surface = sphere(centre[s], r, across((1, 0, 0), out), out)
        m.face(surface, faces_of_edges(edges, out, add(centre[s], scale(r, out))))
    A, B, C = (2 * h for h in half)
    volume = A * B * C + 2 * r * (A * B + B * C + C * A) + PI * r * r * (A + B + C) + 4 * PI * r ** 3 / 3
    return m, 26, volume, 0


SOLIDS = [
    ("ball-with-flat", ball_with_flat),
    ("rounded-box", rounded_box),
]

if __name__ == "__main__":
    seams.main(SOLIDS, __doc__)
