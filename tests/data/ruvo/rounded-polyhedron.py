#!/usr/bin/env python3
"""Writes a convex polyhedron with every edge rounded and every corner a vertex blend as SAT 700.

The solid is the inner polyhedron grown by a ball of radius r: its faces are the inner faces
moved out by r, each edge a rolling-ball blend between two such planes along the inner edge, each
corner a vertex blend (a sphere patch about the inner vertex) whose sides are the end circles of
the edges' blends, in the order the faces run round the corner seen from outside.

    rounded-polyhedron.py pyramid5 > pentagonal-pyramid-rounded.sat
    rounded-polyhedron.py pyramid6 > hexagonal-pyramid-rounded.sat

Its volume is Steiner's: V + r A + r^2 (sum of edge length times exterior dihedral angle) / 2
+ 4 pi r^3 / 3, with V and A the inner polyhedron's volume and area (printed to stderr).
"""
import math
import sys

R_BALL = 1.0


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def add(a, b):
    return (a[0] + b[0], a[1] + b[1], a[2] + b[2])


def mul(a, s):
    return (a[0] * s, a[1] * s, a[2] * s)


def dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def unit(a):
    length = math.sqrt(dot(a, a))
    return mul(a, 1.0 / length)


def sum_vectors(vectors):
    total = (0.0, 0.0, 0.0)
    for v in vectors:
        total = add(total, v)
    return total


def num(x):
    return "%.17g" % (0.0 if abs(x) < 1e-15 else x)


def vec(a):
    return " ".join(num(c) for c in a)


def pyramid(sides, radius, height):
    """Base polygon in z = 0 and the apex; faces counter-clockwise seen from outside."""
    points = [(radius * math.cos(2 * math.pi * k / sides), radius * math.sin(2 * math.pi * k / sides), 0.0)
              for k in range(sides)]
    points.append((0.0, 0.0, height))
    apex = sides
    faces = [list(reversed(range(sides)))]
    for k in range(sides):
        faces.append([k, (k + 1) % sides, apex])
    return points, faces


def build(points, faces, r):
    normals = []
    for f in faces:
        a, b, c = (points[i] for i in f[:3])
        normals.append(unit(cross(sub(b, a), sub(c, a))))
    # Each directed edge (a, b) of a face; its partner (b, a) lies in the other face.
    directed = {}
    for fi, f in enumerate(faces):
        for j in range(len(f)):
            directed[(f[j], f[(j + 1) % len(f)])] = fi
    edges = sorted({(min(a, b), max(a, b)) for (a, b) in directed})

    records = []

    def new(text=""):
        records.append(text)
        return len(records) - 1

    body, lump, shell = new(), new(), new()
    # Vertices: one per (inner vertex, face) at vertex + r n.
    vertex_ids = {}
    for fi, f in enumerate(faces):
        for v in f:
            vid = new()
            pid = new("point $-1 -1 $-1 %s #" % vec(add(points[v], mul(normals[fi], r))))
            vertex_ids[(v, fi)] = (vid, pid)
    # Model edges: a contact line per (edge, face), an end circle per (edge, inner vertex).
    model_edges = []  # [start vertex key, end vertex key, curve text, t0, t1, coedge ids]

    def new_edge(start, end, curve, t0, t1):
        eid = new()
        cid = new(curve)
        model_edges.append({"id": eid, "start": start, "end": end, "t0": t0, "t1": t1,
                            "curve": cid, "uses": []})
        return len(model_edges) - 1

    line_of = {}
    for (a, b) in edges:
        for fi in (directed[(a, b)], directed[(b, a)]):
            p = add(points[a], mul(normals[fi], r))
            q = add(points[b], mul(normals[fi], r))
            length = math.sqrt(dot(sub(q, p), sub(q, p)))
            line_of[(a, b, fi)] = new_edge(
                vertex_ids[(a, fi)], vertex_ids[(b, fi)],
                "straight-curve $-1 -1 $-1 %s %s I I #" % (vec(p), vec(unit(sub(q, p)))), 0.0, length)
    arc_of = {}
    for (a, b) in edges:
        f, g = directed[(a, b)], directed[(b, a)]
        for v in (a, b):
            m = mul(normals[f], r)
            q = mul(normals[g], r)
            angle = math.acos(max(-1.0, min(1.0, dot(normals[f], normals[g]))))
            arc_of[(a, b, v)] = new_edge(
                vertex_ids[(v, f)], vertex_ids[(v, g)],
                "ellipse-curve $-1 -1 $-1 %s %s %s 1 I I #" % (vec(points[v]), vec(unit(cross(m, q))), vec(m)),
                0.0, angle)

    # Faces: (loop of (edge index, forward)), surface text.
    face_list = []
    for fi, f in enumerate(faces):
        loop = []
        for j in range(len(f)):
            a, b = f[j], f[(j + 1) % len(f)]
            e = line_of[(min(a, b), max(a, b), fi)]
            loop.append((e, (a, b) == (min(a, b), max(a, b))))
        origin = add(points[f[0]], mul(normals[fi], r))
        u = unit(sub(points[f[1]], points[f[0]]))
        surface = "plane-surface $-1 -1 $-1 %s %s %s forward_v I I I I #" % (vec(origin), vec(normals[fi]), vec(u))
        face_list.append((loop, surface))
    for (a, b) in edges:
        f, g = directed[(a, b)], directed[(b, a)]
        # f lies left of a -> b seen from outside, g right of it: counter-clockwise the blend runs
        # along g's line from a to b, round the end circle at b from g to f, back along f's line,
        # round the circle at a from f to g.
        loop = [(line_of[(a, b, g)], True), (arc_of[(a, b, b)], False),
                (line_of[(a, b, f)], False), (arc_of[(a, b, a)], True)]
        length = math.sqrt(dot(sub(points[b], points[a]), sub(points[b], points[a])))
        direction = unit(sub(points[b], points[a]))
        first, second = f, g
        if dot(cross(normals[first], normals[second]), direction) < 0:
            first, second = g, f

        def support(fi):
            origin = add(points[a], mul(normals[fi], r))
            return ("blendsupsur plane %s %s %s forward_v I I I I null_curve nullbs 1 2 3"
                    % (vec(origin), vec(normals[fi]), vec(unit(cross(normals[fi], direction)))))

        # The spine reaches a radius beyond the edge at both ends.
        surface = ("spline-surface $-1 -1 $-1 forward { rbblnsur %s %s straight %s %s I I %s %s "
                   "no_radius F 0 F %s F 0 F 1 0 1e-06 0 0 none F 0 F 1 F 0 F 1 open open none none "
                   "1 0.5 0 0 1 0.5 0 0 } I I I I #"
                   % (support(first), support(second), vec(sub(points[a], mul(direction, r))),
                      vec(mul(direction, length + 2 * r)), num(-r), num(-r), num(length + 2 * r)))
        face_list.append((loop, surface))
    for v in range(len(points)):
        # The faces round v, counter-clockwise seen from outside: after face f comes the face
        # across f's edge that enters v.
        around = [fi for fi, f in enumerate(faces) if v in f]
        axis = unit(sum_vectors(normals[fi] for fi in around))
        x = unit(sub(normals[around[0]], mul(axis, dot(axis, normals[around[0]]))))
        y = cross(axis, x)
        order = sorted(around, key=lambda fi: math.atan2(dot(normals[fi], y), dot(normals[fi], x)))
        loop, sides = [], []
        for k in range(len(order)):
            f, g = order[k], order[(k + 1) % len(order)]
            # The edge between f and g at v.
            other = [w for w in faces[f] if w in faces[g] and w != v][0]
            key = (min(v, other), max(v, other), v)
            e = arc_of[key]
            forward = model_edges[e]["start"] == vertex_ids[(v, f)]
            loop.append((e, forward))
            m = mul(normals[f], r)
            q = mul(normals[g], r)
            angle = math.acos(max(-1.0, min(1.0, dot(normals[f], normals[g]))))
            sides.append("circle cross 1 2 3 smooth non_smooth 4 ellipse %s %s %s 1 I I cylinder 0 %s forward"
                         % (vec(points[v]), vec(unit(cross(m, q))), vec(m), num(angle)))
        surface = ("spline-surface $-1 -1 $-1 forward { vertexblendsur %d %s 7 8 } I I I I #"
                   % (len(sides), " ".join(sides)))
        face_list.append((loop, surface))

    # Faces, loops, surfaces, coedges.
    face_ids = []
    for loop, surface in face_list:
        fid, lid, sid = new(), new(), new(surface)
        face_ids.append(fid)
        coedges = [new() for _ in loop]
        for j, (e, forward) in enumerate(loop):
            model_edges[e]["uses"].append(coedges[j])
        face_ids[-1] = (fid, lid, sid, coedges, loop)
    for k, (fid, lid, sid, coedges, loop) in enumerate(face_ids):
        nxt = face_ids[k + 1][0] if k + 1 < len(face_ids) else -1
        records[fid] = "face $-1 -1 $-1 $%d $%d $%d $-1 $%d forward single #" % (nxt, lid, shell, sid)
        records[lid] = "loop $-1 -1 $-1 $-1 $%d $%d #" % (coedges[0], fid)
        n = len(coedges)
        for j, (e, forward) in enumerate(loop):
            uses = model_edges[e]["uses"]
            assert len(uses) == 2, uses
            partner = uses[0] if uses[1] == coedges[j] else uses[1]
            records[coedges[j]] = "coedge $-1 -1 $-1 $%d $%d $%d $%d %s $%d $-1 #" % (
                coedges[(j + 1) % n], coedges[(j + n - 1) % n], partner, model_edges[e]["id"],
                "forward" if forward else "reversed", lid)
    first_edge = {}
    for me in model_edges:
        records[me["id"]] = "edge $-1 -1 $-1 $%d %s $%d %s $%d $%d forward 7 unknown #" % (
            me["start"][0], num(me["t0"]), me["end"][0], num(me["t1"]), me["uses"][0], me["curve"])
        for key in (me["start"], me["end"]):
            first_edge.setdefault(key, me["id"])
    for key, (vid, pid) in vertex_ids.items():
        records[vid] = "vertex $-1 -1 $-1 $%d $%d #" % (first_edge[(vid, pid)], pid)
    records[body] = "body $-1 -1 $-1 $1 $-1 $-1 #"
    records[lump] = "lump $-1 -1 $-1 $-1 $2 $0 #"
    records[shell] = "shell $-1 -1 $-1 $-1 $-1 $%d $-1 $1 #" % face_ids[0][0]

    out = ["700 %d 1 0" % len(records),
           "14 Lorandel Tests 12 Lorandel 7.0 24 Sun Dec 13 00:00:00 2026",
           "1 9.9999999999999995e-07 1e-10"]
    out += ["-%d %s" % (i, text) for i, text in enumerate(records)]
    out.append("End-of-ACIS-data")

    # Steiner's volume of the grown polyhedron.
    volume = area = bend = 0.0
    for fi, f in enumerate(faces):
        polygon = (0.0, 0.0, 0.0)
        for j in range(len(f)):
            polygon = add(polygon, cross(points[f[j]], points[f[(j + 1) % len(f)]]))
        face_area = 0.5 * dot(polygon, normals[fi])
        area += face_area
        volume += dot(points[f[0]], normals[fi]) * face_area / 3.0
    for (a, b) in edges:
        f, g = directed[(a, b)], directed[(b, a)]
        exterior = math.acos(max(-1.0, min(1.0, dot(normals[f], normals[g]))))
        bend += math.sqrt(dot(sub(points[b], points[a]), sub(points[b], points[a]))) * exterior
    grown = volume + r * area + r * r * bend / 2 + 4 * math.pi * r ** 3 / 3
    sys.stderr.write("inner volume %.17g area %.17g bend %.17g grown %.17g faces %d\n"
                     % (volume, area, bend, grown, len(face_list)))
    return "\n".join(out) + "\n"


def box(size):
    points = [(x, y, z) for z in (0.0, size) for y in (0.0, size) for x in (0.0, size)]
    faces = [[0, 2, 3, 1], [4, 5, 7, 6], [0, 1, 5, 4], [2, 6, 7, 3], [0, 4, 6, 2], [1, 3, 7, 5]]
    return points, faces


def main():
    kind = sys.argv[1] if len(sys.argv) > 1 else "pyramid5"
    if kind == "box":
        points, faces = box(8.0)
    else:
        points, faces = pyramid({"pyramid5": 5, "pyramid6": 6}[kind], 4.0, 5.0)
    sys.stdout.write(build(points, faces, R_BALL))


if __name__ == "__main__":
    main()
