#!/usr/bin/python3
"""A peer face detector on the engine's photo set, for bench/faces_vs_peer.sh.

The same pictures as BM_FacePhotos (engine/photos): the portrait with its hand-written face box, its
2 x 2 and 3 x 3 tiles and a close crop, then the negatives; each resized to the size asked. The
peer is the frontal-face cascade that the Debian photo package ships with its own detector. Prints,
per size: faces found (box overlap at least 0.5), false faces on the portraits and on the negatives,
and the whole set's detection time on one core.
Usage: bench/faces_vs_peer.py [megapixels ...]
"""
import math
import sys
import time

import numpy as np
import skimage.data
import skimage.feature
import skimage.io
import skimage.transform

FACE = (172, 70, 276, 180)  # x0, y0, x1, y1 in the 512 x 512 portrait, as the engine's set
NEGATIVES = ["grass", "gravel", "brick", "coffee", "chelsea", "motorcycle_left", "ihc", "page", "text",
             "color", "phantom", "logo"]


def load(name):
    image = skimage.io.imread(f"{skimage.data.data_dir}/{name}.png")
    if image.ndim == 2:
        image = np.stack([image] * 3, axis=-1)
    return image[..., :3]


def photo_set():
    a = load("astronaut")
    face = [FACE]
    tile = lambda n: (np.tile(a, (n, n, 1)),
                      [(x0 + i * 512, y0 + j * 512, x1 + i * 512, y1 + j * 512)
                       for j in range(n) for i in range(n) for (x0, y0, x1, y1) in face])
    close = (a[25:225, 124:324], [(x0 - 124, y0 - 25, x1 - 124, y1 - 25) for (x0, y0, x1, y1) in face])
    yield "astronaut", a, face
    yield ("astronaut 2 x 2",) + tile(2)
    yield ("astronaut 3 x 3",) + tile(3)
    yield ("astronaut close",) + close
    for name in NEGATIVES:
        try:
            yield name, load(name), []
        except (FileNotFoundError, OSError):
            pass


def overlap(a, b):
    w = min(a[2], b[2]) - max(a[0], b[0])
    h = min(a[3], b[3]) - max(a[1], b[1])
    if w <= 0 or h <= 0:
        return 0.0
    both = w * h
    return both / ((a[2] - a[0]) * (a[3] - a[1]) + (b[2] - b[0]) * (b[3] - b[1]) - both)


def main():
    sizes = [float(s) for s in sys.argv[1:]] or [0.3, 1, 3, 6, 10, 12]
    cascade = skimage.feature.Cascade(skimage.data.lbp_frontal_face_cascade_filename())
    pictures = list(photo_set())
    for mp in sizes:
        found = total = false_portraits = false_others = 0
        seconds = 0.0
        for name, image, faces in pictures:
            f = math.sqrt(mp * 1e6 / (image.shape[0] * image.shape[1]))
            resized = skimage.transform.rescale(image, f, channel_axis=-1, anti_aliasing=f < 1,
                                                preserve_range=True).astype(np.uint8)
            boxes = [tuple(v * f for v in b) for b in faces]
            short = min(resized.shape[:2])
            # Faces from 5 % to 60 % of the short side, as the engine is asked to find.
            smallest = max(24, int(short * 0.05))
            t0 = time.process_time()
            hits = cascade.detect_multi_scale(img=resized, scale_factor=1.2, step_ratio=1,
                                              min_size=(smallest, smallest),
                                              max_size=(int(short * 0.6), int(short * 0.6)))
            seconds += time.process_time() - t0
            got = [(d["c"], d["r"], d["c"] + d["width"], d["r"] + d["height"]) for d in hits]
            matched = [any(overlap(b, g) >= 0.5 for g in got) for b in boxes]
            found += sum(matched)
            total += len(boxes)
            false = sum(1 for g in got if not any(overlap(b, g) >= 0.5 for b in boxes))
            if faces:
                false_portraits += false
            else:
                false_others += false
        print(f"peer  {mp:5.1f} MP: {found}/{total} faces, false {false_portraits} on portraits, "
              f"{false_others} on negatives, {seconds * 1000:8.0f} ms CPU for the set", flush=True)


if __name__ == "__main__":
    main()
