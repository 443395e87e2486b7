#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Draws Imbrica's icon (128) and about-box picture (134) as SVG and renders them to PNG.

Run from this folder; needs ImageMagick's `convert`. The PNG files are committed, so building
the program needs neither this script nor ImageMagick.
"""
import colorsys
import subprocess


def hex_colour(h, s, v):
    r, g, b = colorsys.hsv_to_rgb(h % 1.0, s, v)
    return "#%02x%02x%02x" % (round(r * 255), round(g * 255), round(b * 255))


def icon_svg():
    # A 4 x 4 block mosaic: hue runs across, value down; one block framed as a selection.
    cells = []
    for row in range(4):
        for col in range(4):
            colour = hex_colour(0.02 + col * 0.16 + row * 0.04, 0.75, 1.0 - row * 0.17)
            cells.append(
                f'<rect x="{col * 8}" y="{row * 8}" width="8" height="8" fill="{colour}"/>')
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 32 32">'
            + "".join(cells)
            + '<rect x="8.5" y="8.5" width="15" height="15" fill="none" stroke="#000000"/>'
            + '<rect x="0.5" y="0.5" width="31" height="31" fill="none" stroke="#202020"/>'
            + "</svg>")


def picture_svg():
    # Overlapping roof tiles: rows of discs laid from the bottom up, each row half a tile
    # further on, the colour running from a blue sky to warm clay.
    parts = ['<rect width="160" height="160" fill="#1c2a44"/>']
    radius = 16
    rows = list(range(11))
    for row in reversed(rows):
        y = 8 + row * 14
        shift = (row % 2) * radius
        hue = 0.62 - row * 0.055
        for i in range(-1, 7):
            x = i * 2 * radius + shift
            shade = 0.55 + 0.4 * ((i + row) % 3) / 2
            parts.append(f'<circle cx="{x}" cy="{y}" r="{radius}" '
                         f'fill="{hex_colour(hue, 0.65, shade)}" stroke="#10131c" '
                         f'stroke-width="1.5"/>')
    # A coarse block mosaic over the lower right quarter, as the vexel shows it.
    for by in range(4):
        for bx in range(4):
            hue = 0.62 - (4 + by * 2) * 0.055
            colour = hex_colour(hue, 0.65, 0.6 + 0.1 * ((bx + by) % 3))
            parts.append(f'<rect x="{80 + bx * 20}" y="{80 + by * 20}" width="20" height="20" '
                         f'fill="{colour}"/>')
    parts.append('<rect x="80.5" y="80.5" width="79" height="79" fill="none" stroke="#000000"/>')
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="160" height="160" '
            'viewBox="0 0 160 160">' + "".join(parts) + "</svg>")


def render(svg_name, png_name, size, colours):
    subprocess.run(["convert", "-background", "none", "+antialias", svg_name, "-resize", f"{size}x{size}",
                    "-dither", "None", "-colors", str(colours), "-strip", png_name], check=True)


if __name__ == "__main__":
    with open("imbrica-icon.svg", "w") as f:
        f.write(icon_svg() + "\n")
    with open("about-picture.svg", "w") as f:
        f.write(picture_svg() + "\n")
    render("imbrica-icon.svg", "icon-32.png", 32, 16)
    render("imbrica-icon.svg", "icon-16.png", 16, 16)
    render("about-picture.svg", "about-picture.png", 160, 256)
