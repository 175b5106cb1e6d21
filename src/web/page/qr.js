// A small QR code drawer for the address the phones type: byte mode, error
// correction level M, versions 1 to 6 (up to 106 bytes, far more than an
// address needs), the mask chosen by the usual penalty rules. Written for
// this page, so that nothing has to be fetched.
'use strict';

const Q7rQr = (() => {
  // Per version: error correction codewords per block, number of blocks,
  // data codewords per block (level M), and the alignment pattern centres.
  const VERSIONS = [
    null,
    { ec: 10, blocks: 1, data: 16, align: [] },
    { ec: 16, blocks: 1, data: 28, align: [6, 18] },
    { ec: 26, blocks: 1, data: 44, align: [6, 22] },
    { ec: 18, blocks: 2, data: 32, align: [6, 26] },
    { ec: 24, blocks: 2, data: 43, align: [6, 30] },
    { ec: 16, blocks: 4, data: 27, align: [6, 34] },
  ];

  // Multiplication in GF(2^8) modulo x^8 + x^4 + x^3 + x^2 + 1.
  function gfMultiply(x, y) {
    let z = 0;
    for (let bit = 7; bit >= 0; bit--) {
      z = (z << 1) ^ ((z >>> 7) * 0x11d);
      if ((y >>> bit) & 1) z ^= x;
    }
    return z & 0xff;
  }

  // The generator polynomial (x - a^0)(x - a^1)...(x - a^(degree-1)),
  // its leading 1 left out, highest power first.
  function generator(degree) {
    const poly = new Array(degree).fill(0);
    poly[degree - 1] = 1;
    let root = 1;
    for (let i = 0; i < degree; i++) {
      for (let j = 0; j < degree; j++) {
        poly[j] = gfMultiply(poly[j], root);
        if (j + 1 < degree) poly[j] ^= poly[j + 1];
      }
      root = gfMultiply(root, 2);
    }
    return poly;
  }

  // The error correction codewords: the remainder of the data polynomial
  // divided by the generator.
  function errorCorrection(data, degree) {
    const poly = generator(degree);
    const rest = new Array(degree).fill(0);
    for (const byte of data) {
      const factor = byte ^ rest.shift();
      rest.push(0);
      for (let i = 0; i < degree; i++) rest[i] ^= gfMultiply(poly[i], factor);
    }
    return rest;
  }

  // The data codewords: mode 0100 (bytes), an 8-bit count, the bytes, the
  // terminator, then the alternating pad bytes up to the version's capacity.
  function dataCodewords(bytes, capacity) {
    const bits = [];
    const put = (value, length) => {
      for (let i = length - 1; i >= 0; i--) bits.push((value >>> i) & 1);
    };
    put(0b0100, 4);
    put(bytes.length, 8);
    for (const byte of bytes) put(byte, 8);
    put(0, Math.min(4, capacity * 8 - bits.length));
    while (bits.length % 8) bits.push(0);
    const words = [];
    for (let i = 0; i < bits.length; i += 8) {
      let word = 0;
      for (let j = 0; j < 8; j++) word = (word << 1) | bits[i + j];
      words.push(word);
    }
    for (let pad = 0xec; words.length < capacity; pad ^= 0xec ^ 0x11) words.push(pad);
    return words;
  }

  // Each block's data then its error correction, interleaved word by word.
  // layout: the version's blocks, and the data and error-correction words
  // of each block.
  function codewords(bytes, layout) {
    const data = dataCodewords(bytes, layout.blocks * layout.data);
    const blocks = [];
    for (let b = 0; b < layout.blocks; b++) {
      const part = data.slice(b * layout.data, (b + 1) * layout.data);
      blocks.push({ data: part, ec: errorCorrection(part, layout.ec) });
    }
    const all = [];
    for (let i = 0; i < layout.data; i++) for (const block of blocks) all.push(block.data[i]);
    for (let i = 0; i < layout.ec; i++) for (const block of blocks) all.push(block.ec[i]);
    return all;
  }

  const MASKS = [
    (x, y) => (x + y) % 2 === 0,
    (x, y) => y % 2 === 0,
    (x) => x % 3 === 0,
    (x, y) => (x + y) % 3 === 0,
    (x, y) => (Math.floor(x / 3) + Math.floor(y / 2)) % 2 === 0,
    (x, y) => ((x * y) % 2) + ((x * y) % 3) === 0,
    (x, y) => (((x * y) % 2) + ((x * y) % 3)) % 2 === 0,
    (x, y) => (((x + y) % 2) + ((x * y) % 3)) % 2 === 0,
  ];

  class Grid {
    constructor(version) {
      this.size = 17 + 4 * version;
      this.dark = [];
      this.fixed = [];
      for (let y = 0; y < this.size; y++) {
        this.dark.push(new Array(this.size).fill(false));
        this.fixed.push(new Array(this.size).fill(false));
      }
    }

    setFixed(x, y, dark) {
      this.dark[y][x] = dark;
      this.fixed[y][x] = true;
    }

    // A finder pattern with its light separator, centred at (cx, cy).
    finder(cx, cy) {
      for (let dy = -4; dy <= 4; dy++) {
        for (let dx = -4; dx <= 4; dx++) {
          const x = cx + dx;
          const y = cy + dy;
          if (x < 0 || y < 0 || x >= this.size || y >= this.size) continue;
          const ring = Math.max(Math.abs(dx), Math.abs(dy));
          this.setFixed(x, y, ring !== 2 && ring !== 4);
        }
      }
    }

    alignment(cx, cy) {
      for (let dy = -2; dy <= 2; dy++) {
        for (let dx = -2; dx <= 2; dx++) {
          this.setFixed(cx + dx, cy + dy, Math.max(Math.abs(dx), Math.abs(dy)) !== 1);
        }
      }
    }

    // The 15 format bits (level M, the mask), twice, and the dark module.
    format(mask) {
      const value = mask; // level M is 00
      let rest = value;
      for (let i = 0; i < 10; i++) rest = (rest << 1) ^ ((rest >>> 9) * 0x537);
      const bits = ((value << 10) | rest) ^ 0x5412;
      const bit = (i) => ((bits >>> i) & 1) === 1;
      const last = this.size - 1;
      for (let i = 0; i <= 5; i++) this.setFixed(8, i, bit(i));
      this.setFixed(8, 7, bit(6));
      this.setFixed(8, 8, bit(7));
      this.setFixed(7, 8, bit(8));
      for (let i = 9; i < 15; i++) this.setFixed(14 - i, 8, bit(i));
      for (let i = 0; i < 8; i++) this.setFixed(last - i, 8, bit(i));
      for (let i = 8; i < 15; i++) this.setFixed(8, this.size - 15 + i, bit(i));
      this.setFixed(8, this.size - 8, true);
    }

    // The codewords' bits in the two-column zigzag from the bottom right,
    // the timing column skipped.
    place(words) {
      let i = 0;
      for (let right = this.size - 1; right >= 1; right -= 2) {
        if (right === 6) right = 5;
        const upward = ((right + 1) & 2) === 0;
        for (let step = 0; step < this.size; step++) {
          const y = upward ? this.size - 1 - step : step;
          for (let j = 0; j < 2; j++) {
            const x = right - j;
            if (this.fixed[y][x]) continue;
            if (i < words.length * 8) this.dark[y][x] = ((words[i >>> 3] >>> (7 - (i & 7))) & 1) === 1;
            i++;
          }
        }
      }
    }

    applyMask(mask) {
      for (let y = 0; y < this.size; y++) {
        for (let x = 0; x < this.size; x++) {
          if (!this.fixed[y][x] && MASKS[mask](x, y)) this.dark[y][x] = !this.dark[y][x];
        }
      }
    }

    // The penalty of the four rules: runs of one colour, 2x2 blocks, the
    // finder-like pattern 1:1:3:1:1 beside four light modules, and the
    // balance of dark and light.
    penalty() {
      const n = this.size;
      let score = 0;
      const lines = [];
      for (let y = 0; y < n; y++) lines.push(this.dark[y]);
      for (let x = 0; x < n; x++) lines.push(this.dark.map((row) => row[x]));
      const finderLike = [true, false, true, true, true, false, true];
      for (const line of lines) {
        let run = 1;
        for (let i = 1; i <= n; i++) {
          if (i < n && line[i] === line[i - 1]) {
            run++;
          } else {
            if (run >= 5) score += run - 2;
            run = 1;
          }
        }
        for (let i = 0; i + 7 <= n; i++) {
          if (!finderLike.every((dark, k) => line[i + k] === dark)) continue;
          const lightBefore = i >= 4 && [1, 2, 3, 4].every((k) => !line[i - k]);
          const lightAfter = i + 11 <= n && [7, 8, 9, 10].every((k) => !line[i + k]);
          if (lightBefore || lightAfter) score += 40;
        }
      }
      let darkCount = 0;
      for (let y = 0; y < n; y++) {
        for (let x = 0; x < n; x++) {
          if (this.dark[y][x]) darkCount++;
          if (x + 1 < n && y + 1 < n) {
            const c = this.dark[y][x];
            if (c === this.dark[y][x + 1] && c === this.dark[y + 1][x] && c === this.dark[y + 1][x + 1]) {
              score += 3;
            }
          }
        }
      }
      score += 10 * Math.floor(Math.abs((darkCount * 100) / (n * n) - 50) / 5);
      return score;
    }
  }

  function build(version, words, mask) {
    const layout = VERSIONS[version];
    const grid = new Grid(version);
    for (let i = 0; i < grid.size; i++) {
      grid.setFixed(6, i, i % 2 === 0);
      grid.setFixed(i, 6, i % 2 === 0);
    }
    grid.finder(3, 3);
    grid.finder(grid.size - 4, 3);
    grid.finder(3, grid.size - 4);
    const centres = layout.align;
    for (const cy of centres) {
      for (const cx of centres) {
        const nearFinder = (cx === 6 && cy === 6) || (cx === 6 && cy === centres[centres.length - 1]) ||
          (cx === centres[centres.length - 1] && cy === 6);
        if (!nearFinder) grid.alignment(cx, cy);
      }
    }
    grid.format(mask);
    grid.place(words);
    grid.applyMask(mask);
    return grid;
  }

  // The modules of the code for text (true: dark), row by row, or null
  // when the text is too long for version 6.
  function matrix(text) {
    const bytes = Array.from(new TextEncoder().encode(text));
    let version = 1;
    // 4 bits of mode and 8 of count: 2 codewords besides the bytes.
    while (version < VERSIONS.length &&
      VERSIONS[version].blocks * VERSIONS[version].data < bytes.length + 2) version++;
    if (version >= VERSIONS.length) return null;
    const words = codewords(bytes, VERSIONS[version]);
    let best = null;
    let bestPenalty = Infinity;
    for (let mask = 0; mask < MASKS.length; mask++) {
      const grid = build(version, words, mask);
      const penalty = grid.penalty();
      if (penalty < bestPenalty) {
        best = grid;
        bestPenalty = penalty;
      }
    }
    return best.dark;
  }

  // Draws the code of text on the canvas, scale pixels a module, with the
  // light margin of four modules a reader needs. False when it does not fit.
  function draw(canvas, text, scale) {
    const modules = matrix(text);
    if (!modules) return false;
    const margin = 4;
    const size = (modules.length + 2 * margin) * scale;
    canvas.width = size;
    canvas.height = size;
    const context = canvas.getContext('2d');
    context.fillStyle = '#fff';
    context.fillRect(0, 0, size, size);
    context.fillStyle = '#000';
    modules.forEach((row, y) => row.forEach((dark, x) => {
      if (dark) context.fillRect((x + margin) * scale, (y + margin) * scale, scale, scale);
    }));
    return true;
  }

  return { matrix, draw };
})();
