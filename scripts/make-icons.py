# Draws small anti-aliased icons (supersampled) and writes RGBA PNGs with zlib only.
import zlib, struct, math, sys
def png(path, w, h, px):
    raw = b''.join(b'\0' + bytes(px[y*w*4:(y+1)*w*4]) for y in range(h))
    def chunk(t, d): return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d) & 0xffffffff)
    open(path, 'wb').write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 6, 0, 0, 0)) + chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))
def seg_dist(px, py, ax, ay, bx, by):
    dx, dy = bx-ax, by-ay; l = dx*dx+dy*dy
    t = 0 if l == 0 else max(0, min(1, ((px-ax)*dx+(py-ay)*dy)/l))
    return math.hypot(px-ax-t*dx, py-ay-t*dy)
def icon(path, size, color, shapes, ss=4):
    w = h = size; px = [0]*(w*h*4)
    for y in range(h):
        for x in range(w):
            cov = 0
            for sy in range(ss):
                for sx in range(ss):
                    fx, fy = (x+(sx+.5)/ss)/size, (y+(sy+.5)/ss)/size
                    if any(s(fx, fy) for s in shapes): cov += 1
            a = cov/(ss*ss)
            i = (y*w+x)*4; px[i:i+4] = [color[0], color[1], color[2], int(round(255*a))]
    png(path, w, h, px)
line = lambda ax, ay, bx, by, t: (lambda x, y: seg_dist(x, y, ax, ay, bx, by) <= t)
rect = lambda x0, y0, x1, y1: (lambda x, y: x0 <= x <= x1 and y0 <= y <= y1)
blue, red, grey = (0x2E, 0x7C, 0xF6), (0xE5, 0x4B, 0x4B), (0x80, 0x80, 0x80)
out = sys.argv[1]
icon(out+'/download@2x.png', 44, blue, [line(.5, .18, .5, .62, .06), line(.3, .45, .5, .65, .06), line(.7, .45, .5, .65, .06), line(.2, .8, .8, .8, .05)])
icon(out+'/pause@2x.png', 44, blue, [rect(.3, .22, .42, .78), rect(.58, .22, .7, .78)])
icon(out+'/delete@2x.png', 44, red, [line(.28, .28, .72, .72, .06), line(.72, .28, .28, .72, .06)])
icon(out+'/arrow_right@2x.png', 32, grey, [line(.38, .25, .62, .5, .07), line(.62, .5, .38, .75, .07)])
icon(out+'/arrow_down@2x.png', 32, grey, [line(.25, .38, .5, .62, .07), line(.5, .62, .75, .38, .07)])
# The scanner's window: green corner brackets around a 260 x 200 point frame.
def bracket(x, y):
    w, h, t, l = 1.0, 1.0, 0.012, 0.12
    near = lambda v, e: abs(v - e) <= t
    corner_x = x <= l or x >= 1 - l
    corner_y = y <= l * 1.3 or y >= 1 - l * 1.3
    return ((near(y, 0.012) or near(y, 0.988)) and corner_x) or ((near(x, 0.01) or near(x, 0.99)) and corner_y)
def icon_wh(path, w, h, color, shape):
    px = [0]*(w*h*4)
    for y in range(h):
        for x in range(w):
            if shape((x+.5)/w, (y+.5)/h):
                i = (y*w+x)*4; px[i:i+4] = [color[0], color[1], color[2], 255]
    png(path, w, h, px)
icon_wh(out+'/overlaygraphic@2x.png', 520, 400, (0x2E, 0xC8, 0x5A), bracket)
# The banner's placeholder while a picture loads or when it fails: a light panel with a
# picture glyph (frame, hills, sun) in the middle, 375 x 100 points.
def placeholder(path, w, h):
    bg, fg = (0xEE, 0xF0, 0xF3), (0xC3, 0xC9, 0xD2)
    cx, cy, s = w / 2, h / 2, h * 0.28
    def glyph(x, y):
        u, v = (x - cx) / s, (y - cy) / s          # glyph units, -1.4..1.4 wide, -1..1 high
        if not (-1.4 <= u <= 1.4 and -1 <= v <= 1): return False
        if abs(u) >= 1.28 or abs(v) >= 0.88: return True          # frame
        if math.hypot(u - 0.65, v + 0.4) <= 0.2: return True        # sun
        return v >= 0.88 - 1.1 * max(0, 1 - abs(u + 0.35) / 0.9) or v >= 0.88 - 0.7 * max(0, 1 - abs(u - 0.6) / 0.6)  # hills
    px = [0]*(w*h*4)
    for y in range(h):
        for x in range(w):
            ss, cov = 3, 0
            for sy in range(ss):
                for sx in range(ss):
                    if glyph(x + (sx + .5) / ss, y + (sy + .5) / ss): cov += 1
            a = cov / (ss * ss)
            i = (y*w+x)*4; px[i:i+4] = [int(round(bg[k] + (fg[k] - bg[k]) * a)) for k in range(3)] + [255]
    png(path, w, h, px)
placeholder(out+'/default_img.png', 750, 200)
