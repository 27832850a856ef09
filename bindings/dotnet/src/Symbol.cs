using System;
using System.Globalization;
using System.IO;
using System.IO.Compression;
using System.Text;

namespace Palvix
{
    // A finished symbol: Width x Height modules, read-only. Dispose frees it
    // at once; otherwise the runtime frees it with the handle.
    public sealed class Symbol : IDisposable
    {
        private readonly SymbolHandle handle;
#pragma warning disable 414  // held, never read: the reference keeps a sequence's list alive
        private readonly SymbolListHandle list;
#pragma warning restore 414
        private bool[,] modules;  // [y, x], filled from the bitmap on first use

        internal Symbol(SymbolHandle handle, Level asked, SymbolListHandle list = null)
        {
            this.handle = handle;
            this.list = list;
            Width = Native.Width(handle);
            Height = Native.Height(handle);
            Version = Native.Version(handle);
            Mask = Native.Mask(handle);
            Kind = (SymbolKind)Native.Kind(handle);
            VersionName = Native.VersionName(handle);
            int carried = "LMQH".IndexOf(Native.LevelOf(handle));
            Level = carried >= 0 ? (Level)carried : asked;
            var segments = new Segment[Native.SegmentCount(handle)];
            for (int i = 0; i < segments.Length; i++)
            {
                int mode, characters;
                Native.Segment(handle, i, out mode, out characters);
                segments[i] = new Segment { Mode = (SegmentMode)mode, Characters = characters };
            }
            Segments = segments;
            int position, total, parity;
            if (Native.Sequence(handle, out position, out total, out parity))
                Sequence = new SequencePlace { Position = position, Total = total, Parity = parity };
        }

        public int Width { get; }
        public int Height { get; }
        public int Version { get; }
        public int Mask { get; }
        public Level Level { get; }            // the level the symbol carries, after any boost
        public SymbolKind Kind { get; }
        public string VersionName { get; }     // as decoders name it: "10", "M2", "R13x43"
        public Segment[] Segments { get; }
        public SequencePlace? Sequence { get; } // null for a symbol on its own

        // True for a dark module at column x, row y from the top left.
        public bool this[int x, int y]
        {
            get
            {
                if (x < 0 || y < 0 || x >= Width || y >= Height)
                    throw new ArgumentOutOfRangeException(nameof(x), "the module lies outside the symbol");
                return Modules()[y, x];
            }
        }

        // The modules as [row, column], true dark; a copy of the caller's own.
        public bool[,] ToModules() => (bool[,])Modules().Clone();

        // The library's own 1-bit BMP: scale 1 and margin 0 are byte for byte
        // the bitmap of the old encoding functions at Scale=1.
        public byte[] ToBmp(int scale = 1, int margin = 0) => Native.Bitmap(handle, scale, margin);

        // A 1-bit greyscale PNG, each module scale x scale pixels.
        public byte[] ToPng(int scale = 4, int margin = 4)
        {
            CheckDrawing(scale, margin);
            int pixelsWide = (Width + 2 * margin) * scale, pixelsHigh = (Height + 2 * margin) * scale;
            int stride = 1 + (pixelsWide + 7) / 8;
            var lines = new byte[stride * pixelsHigh];
            for (int py = 0; py < pixelsHigh; py++)
            {
                int row = py * stride;  // filter byte 0 (none) first
                for (int px = 0; px < pixelsWide; px++)
                {
                    if (!DarkWithMargin(px / scale, py / scale, margin))
                        lines[row + 1 + px / 8] |= (byte)(0x80 >> (px % 8));  // bit 1 light
                }
            }
            using (var png = new MemoryStream())
            {
                png.Write(new byte[] { 0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A }, 0, 8);
                var header = new byte[13];
                BigEndian(header, 0, (uint)pixelsWide);
                BigEndian(header, 4, (uint)pixelsHigh);
                header[8] = 1;  // bit depth 1, greyscale, no interlace
                Chunk(png, "IHDR", header);
                Chunk(png, "IDAT", Zlib(lines));
                Chunk(png, "IEND", new byte[0]);
                return png.ToArray();
            }
        }

        // An SVG of one path, each run of dark modules a rectangle.
        public string ToSvg(int scale = 4, int margin = 4, string dark = "#000000", string light = "#ffffff")
        {
            CheckDrawing(scale, margin);
            int wide = Width + 2 * margin, high = Height + 2 * margin;
            var path = new StringBuilder();
            for (int y = 0; y < Height; y++)
                for (int x = 0; x < Width;)
                {
                    if (!this[x, y]) { x++; continue; }
                    int start = x;
                    while (x < Width && this[x, y]) x++;
                    path.AppendFormat(CultureInfo.InvariantCulture, "M{0},{1}h{2}v1h-{2}z", start + margin, y + margin,
                                      x - start);
                }
            return string.Format(CultureInfo.InvariantCulture,
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" +
                "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"{0}\" height=\"{1}\" viewBox=\"0 0 {2} {3}\" " +
                "shape-rendering=\"crispEdges\">\n<rect width=\"{2}\" height=\"{3}\" fill=\"{4}\"/>\n" +
                "<path fill=\"{5}\" d=\"{6}\"/>\n</svg>\n", wide * scale, high * scale, wide, high, light, dark, path);
        }

        // Frees the symbol now; a symbol of a sequence is freed with its list,
        // once no symbol of it is left.
        public void Dispose() => handle.Dispose();

        private bool[,] Modules()
        {
            if (modules != null) return modules;
            byte[] bmp = ToBmp();
            int offset = BitConverter.ToInt32(bmp, 10), rows = BitConverter.ToInt32(bmp, 22);
            bool zeroIsDark = bmp[54] + bmp[55] + bmp[56] < bmp[58] + bmp[59] + bmp[60];
            int stride = (Width + 31) / 32 * 4;
            var grid = new bool[Height, Width];
            for (int line = 0; line < Math.Abs(rows); line++)
            {
                int y = rows > 0 ? Height - 1 - line : line;  // bottom-up unless the height is negative
                for (int x = 0; x < Width; x++)
                {
                    bool bit = (bmp[offset + line * stride + x / 8] & (0x80 >> (x % 8))) != 0;
                    grid[y, x] = bit != zeroIsDark;
                }
            }
            modules = grid;
            return grid;
        }

        private bool DarkWithMargin(int x, int y, int margin)
        {
            x -= margin;
            y -= margin;
            return x >= 0 && y >= 0 && x < Width && y < Height && Modules()[y, x];
        }

        private static void CheckDrawing(int scale, int margin)
        {
            if (scale < 1 || margin < 0)
                throw new PalvixException(PalvixStatus.BadArgument, "drawing: scale must be 1 or more, margin 0 or more");
        }

        private static void BigEndian(byte[] buffer, int at, uint value)
        {
            buffer[at] = (byte)(value >> 24);
            buffer[at + 1] = (byte)(value >> 16);
            buffer[at + 2] = (byte)(value >> 8);
            buffer[at + 3] = (byte)value;
        }

        private static void Chunk(Stream png, string kind, byte[] data)
        {
            var length = new byte[4];
            BigEndian(length, 0, (uint)data.Length);
            png.Write(length, 0, 4);
            byte[] body = new byte[4 + data.Length];
            Encoding.ASCII.GetBytes(kind, 0, 4, body, 0);
            Buffer.BlockCopy(data, 0, body, 4, data.Length);
            png.Write(body, 0, body.Length);
            var crc = new byte[4];
            BigEndian(crc, 0, Crc32(body));
            png.Write(crc, 0, 4);
        }

        // zlib's wrapping of a deflate stream (RFC 1950): a two-byte header,
        // the stream, the Adler-32 of the data.
        private static byte[] Zlib(byte[] data)
        {
            using (var output = new MemoryStream())
            {
                output.WriteByte(0x78);
                output.WriteByte(0xDA);
                using (var deflate = new DeflateStream(output, CompressionLevel.Optimal, true))
                    deflate.Write(data, 0, data.Length);
                uint a = 1, b = 0;
                foreach (byte value in data)
                {
                    a = (a + value) % 65521;
                    b = (b + a) % 65521;
                }
                var adler = new byte[4];
                BigEndian(adler, 0, (b << 16) | a);
                output.Write(adler, 0, 4);
                return output.ToArray();
            }
        }

        private static readonly uint[] CrcTable = MakeCrcTable();

        private static uint[] MakeCrcTable()
        {
            var table = new uint[256];
            for (uint n = 0; n < 256; n++)
            {
                uint c = n;
                for (int k = 0; k < 8; k++) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
                table[n] = c;
            }
            return table;
        }

        // The CRC-32 that PNG chunks carry (ISO 3309, as in RFC 1952).
        private static uint Crc32(byte[] data)
        {
            uint c = 0xFFFFFFFFu;
            foreach (byte value in data) c = CrcTable[(c ^ value) & 0xFF] ^ (c >> 8);
            return c ^ 0xFFFFFFFFu;
        }
    }
}
