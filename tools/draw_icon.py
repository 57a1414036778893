#!/usr/bin/env python3
"""Draws packaging/icons/org.qobrista.QOBrista.svg: a chain of three 8x8 LED modules joined by a
cable, lit with a wave in the pen colours. tools/render_icons.sh makes the PNG sizes from it."""
import math
import pathlib

COLOURS = ['#ff2020', '#20ff20', '#ffff20', '#2040ff', '#ff20ff', '#20ffff', '#ffffff']


def main():
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           '<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 256 256">',
           '  <title>QOBrista</title>',
           '  <!-- A chain of three 8x8 LED matrix modules joined by a cable, lit with a wave. -->',
           '  <path d="M 20 200 C 60 240, 120 170, 236 214" fill="none" stroke="#3a3f48" '
           'stroke-width="6" stroke-linecap="round"/>']
    size, gap, top = 76, 4, 90
    left = (256 - (3 * size + 2 * gap)) / 2
    for m in range(3):
        mx = left + m * (size + gap)
        out.append(f'  <rect x="{mx:.1f}" y="{top}" width="{size}" height="{size}" rx="6" '
                   'fill="#16181d" stroke="#4a505c" stroke-width="2"/>')
        pitch = size / 8
        for r in range(8):
            for c in range(8):
                column = m * 8 + c
                wave = 3.5 + 3 * math.sin(column / 23 * 2 * math.pi)
                lit = abs(r - wave) < 1.01
                fill = COLOURS[(column // 4) % len(COLOURS)] if lit else '#30343c'
                out.append(f'  <circle cx="{mx + pitch * (c + 0.5):.2f}" cy="{top + pitch * (r + 0.5):.2f}" '
                           f'r="{pitch * 0.36:.2f}" fill="{fill}"/>')
    out.append('</svg>')
    target = pathlib.Path(__file__).resolve().parent.parent / 'packaging/icons/org.qobrista.QOBrista.svg'
    target.write_text('\n'.join(out) + '\n')


if __name__ == '__main__':
    main()
