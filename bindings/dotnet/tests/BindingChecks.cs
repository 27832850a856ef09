// The .NET binding's checks, run under mono against libpalvix.so.1:
//   mono BindingChecks.exe VECTORS_DIR WORK_DIR PALVIX_DEF PALVIX_TOOL
// Each check prints its name and PASS or FAIL; the last line is the totals.
using System;
using System.Collections.Generic;
using System.Diagnostics;
using System.IO;
using System.Linq;
using System.Reflection;
using System.Runtime.InteropServices;
using System.Text;
using System.Threading.Tasks;
using Palvix;

internal static class BindingChecks
{
    private static int passed, failed;

    private static void Check(string name, Action body)
    {
        try
        {
            body();
            passed++;
            Console.WriteLine("PASS " + name);
        }
        catch (Exception error)
        {
            failed++;
            Console.WriteLine("FAIL " + name + ": " + error.Message);
        }
    }

    private static void Expect(bool condition, string what)
    {
        if (!condition) throw new Exception(what);
    }

    private static string ZbarRead(string image)
    {
        var start = new ProcessStartInfo("zbarimg", "--raw -q -Sdisable -Sqrcode.enable -Sbinary \"" + image + "\"")
        {
            RedirectStandardOutput = true,
            UseShellExecute = false,
        };
        using (var zbar = Process.Start(start))
        {
            var bytes = new MemoryStream();
            zbar.StandardOutput.BaseStream.CopyTo(bytes);
            zbar.WaitForExit();
            return Convert.ToBase64String(bytes.ToArray());
        }
    }

    private static int Main(string[] arguments)
    {
        string vectors = Path.Combine(arguments[0], "encode"), work = arguments[1], def = arguments[2], tool = arguments[3];
        Directory.CreateDirectory(work);

        Check("every reference symbol is the same bitmap, version and mask", () =>
        {
            var levels = new Dictionary<string, Level> { { "7", Level.L }, { "25", Level.Q }, { "30", Level.H } };
            int compared = 0;
            foreach (string line in File.ReadAllLines(Path.Combine(vectors, "MANIFEST.tsv")))
            {
                if (line.StartsWith("#")) continue;
                string[] f = line.Split('\t');
                if (f[3] == "fail" || int.Parse(f[2]) < 1) continue;
                Level level = levels.ContainsKey(f[1]) ? levels[f[1]] : Level.M;
                using (Symbol symbol = PalvixEncoder.Encode(File.ReadAllBytes(Path.Combine(vectors, f[0] + ".in")), level))
                {
                    Expect(symbol.Version == int.Parse(f[4]) && symbol.Mask == int.Parse(f[5]), f[0] + ": version or mask");
                    Expect(symbol.ToBmp(int.Parse(f[2])).SequenceEqual(File.ReadAllBytes(Path.Combine(vectors, f[3]))),
                           f[0] + ": bitmap differs");
                }
                compared++;
            }
            Expect(compared > 0, "no reference symbols");
        });

        Check("PNG and SVG read back as the bytes", () =>
        {
            foreach (byte[] data in new[] { new UTF8Encoding(false).GetBytes("Grüße"), Enumerable.Range(0, 256).Select(b => (byte)b).ToArray(),
                                            Encoding.ASCII.GetBytes(string.Concat(Enumerable.Repeat("0123456789", 40))) })
                using (Symbol symbol = PalvixEncoder.Encode(data, Level.L))
                {
                    string png = Path.Combine(work, "symbol.png");
                    File.WriteAllBytes(png, symbol.ToPng(3));
                    Expect(ZbarRead(png) == Convert.ToBase64String(data), "PNG of " + data.Length + " bytes");
                    string svg = Path.Combine(work, "symbol.svg"), rasterized = Path.Combine(work, "svg.png");
                    File.WriteAllText(svg, symbol.ToSvg(3));
                    Process.Start("rsvg-convert", "-o \"" + rasterized + "\" \"" + svg + "\"").WaitForExit();
                    Expect(ZbarRead(rasterized) == Convert.ToBase64String(data), "SVG of " + data.Length + " bytes");
                }
        });

        Check("modules by position agree with the copy and the finder pattern", () =>
        {
            using (Symbol symbol = PalvixEncoder.Encode("12345678A"))
            {
                bool[,] grid = symbol.ToModules();
                Expect(grid.GetLength(0) == 21 && grid.GetLength(1) == 21 && symbol.Width == 21, "size");
                for (int y = 0; y < 21; y++)
                    for (int x = 0; x < 21; x++) Expect(grid[y, x] == symbol[x, y], "module " + x + "," + y);
                Expect(symbol[0, 0] && symbol[6, 6] && !symbol[7, 7], "finder corners");
                try { bool outside = symbol[21, 0]; throw new Exception("no exception outside the symbol"); }
                catch (ArgumentOutOfRangeException) { }
            }
        });

        Check("failures are exceptions with the status", () =>
        {
            var cases = new[] {
                Tuple.Create(new byte[0], Level.M, PalvixStatus.Empty),
                Tuple.Create(new byte[3000], Level.L, PalvixStatus.TooLong),
                Tuple.Create(Encoding.ASCII.GetBytes(new string('7', 7090)), Level.L, PalvixStatus.TooLong),
            };
            foreach (var c in cases)
            {
                try { PalvixEncoder.Encode(c.Item1, c.Item2); throw new Exception("no exception for " + c.Item3); }
                catch (PalvixException error) { Expect(error.Status == c.Item3, "status " + error.Status + " for " + c.Item3); }
            }
            using (Symbol symbol = PalvixEncoder.Encode("x"))
            {
                try { symbol.ToPng(0); throw new Exception("scale 0 drew"); }
                catch (PalvixException error) { Expect(error.Status == PalvixStatus.BadArgument, "scale 0"); }
            }
        });

        Check("options: version, mask, boost, GS1 and a sequence, as asked and read back", () =>
        {
            using (Symbol fixedOne = PalvixEncoder.Encode(Encoding.ASCII.GetBytes("fixed"),
                       new EncodeOptions { MinVersion = 7, MaxVersion = 7, Mask = 3 }))
            {
                Expect(fixedOne.Version == 7 && fixedOne.Mask == 3 && fixedOne.Width == 45, "version 7, mask 3");
                string png = Path.Combine(work, "options.png");
                File.WriteAllBytes(png, fixedOne.ToPng(3));
                Expect(ZbarRead(png) == Convert.ToBase64String(Encoding.ASCII.GetBytes("fixed")), "fixed read back");
            }
            using (Symbol rectangle = PalvixEncoder.Encode(Encoding.ASCII.GetBytes("HELLO"),
                       new EncodeOptions { Kind = SymbolKind.RMQR, RmqrHeight = 13, RmqrWidth = 43 }))
            {
                Expect(rectangle.Kind == SymbolKind.RMQR && rectangle.VersionName == "R13x43" &&
                       rectangle.Width == 43 && rectangle.Height == 13, "rMQR " + rectangle.VersionName);
                byte[] png = rectangle.ToPng(2, 2);
                int pixelsWide = (png[16] << 24) | (png[17] << 16) | (png[18] << 8) | png[19];
                int pixelsHigh = (png[20] << 24) | (png[21] << 16) | (png[22] << 8) | png[23];
                Expect(pixelsWide == 94 && pixelsHigh == 34, "rMQR PNG " + pixelsWide + "x" + pixelsHigh);
            }
            using (Symbol boosted = PalvixEncoder.Encode(Encoding.ASCII.GetBytes("HI"), new EncodeOptions { Level = Level.L, Boost = true }))
                Expect(boosted.Level == Level.H, "boost gave " + boosted.Level);
            using (Symbol smallest = PalvixEncoder.Encode(Encoding.ASCII.GetBytes("ABC123456789012345678901234567890abc"),
                       new EncodeOptions { Level = Level.L, Segmentation = Segmentation.Smallest }))
                Expect(smallest.Segments.Length == 3 && smallest.Segments[1].Mode == SegmentMode.Numeric &&
                       smallest.Segments[1].Characters == 30, "smallest segments");
            byte[] message = Enumerable.Range(0, 300).Select(i => (byte)(i * 7)).ToArray();
            Symbol[] parts = PalvixEncoder.EncodeSequence(message, new EncodeOptions { MaxVersion = 4 });
            int parity = message.Aggregate(0, (x, b) => x ^ b);
            // (zbar reads no structured append symbol; the Python binding's
            // tests read a sequence back with zxing.)
            Expect(parts.Length > 1 && parts.All(part => part.Version <= 4), "parts of at most version 4");
            for (int i = 0; i < parts.Length; i++)
                Expect(parts[i].Sequence.HasValue && parts[i].Sequence.Value.Position == i &&
                       parts[i].Sequence.Value.Total == parts.Length && parts[i].Sequence.Value.Parity == parity,
                       "sequence place of part " + i);
            try { PalvixEncoder.Encode(new byte[200], new EncodeOptions { MaxVersion = 1 }); throw new Exception("version 1 held 200 bytes"); }
            catch (PalvixException error) { Expect(error.Status == PalvixStatus.VersionTooSmall, error.Status.ToString()); }
        });

        Check("threads encode at once and get what one thread gets", () =>
        {
            string[] texts = Enumerable.Range(0, 64).Select(n => string.Concat(Enumerable.Repeat("label " + n, 1 + n % 40))).ToArray();
            byte[][] expected = texts.Select(t => { using (var s = PalvixEncoder.Encode(t, Level.Q)) return s.ToBmp(); }).ToArray();
            var got = new byte[texts.Length][];
            Parallel.For(0, texts.Length, new ParallelOptions { MaxDegreeOfParallelism = 8 },
                         i => { using (var s = PalvixEncoder.Encode(texts[i], Level.Q)) got[i] = s.ToBmp(); });
            for (int i = 0; i < texts.Length; i++) Expect(got[i].SequenceEqual(expected[i]), "text " + i);
        });

        Check("the Windows declarations match the DLL's exports and 32-bit argument sizes", () =>
        {
            // Palvix.def maps each plain name to its 32-bit stdcall symbol,
            // name@bytes: the bytes of arguments on the stack of a 32-bit
            // process, where every argument here takes 4.
            var decorated = new Dictionary<string, int>();
            foreach (string line in File.ReadAllLines(def))
            {
                string[] parts = line.Split(new[] { '=', '@' }, StringSplitOptions.RemoveEmptyEntries).Select(p => p.Trim()).ToArray();
                if (parts.Length == 3 && parts[0] == parts[1]) decorated[parts[0]] = int.Parse(parts[2]);
            }
            int checkedCount = 0;
            foreach (string typeName in new[] { "Palvix.WindowsExports", "Palvix.WindowsReaderExports" })
            foreach (MethodInfo method in typeof(PalvixEncoder).Assembly.GetType(typeName, true)
                                                             .GetMethods(BindingFlags.Static | BindingFlags.NonPublic))
            {
                if ((method.Attributes & MethodAttributes.PinvokeImpl) == 0 || !method.Name.StartsWith("palvix_")) continue;
                Expect(decorated.ContainsKey(method.Name), method.Name + " is not exported");
                int bytes = method.GetParameters().Length * 4;
                Expect(decorated[method.Name] == bytes, method.Name + ": " + bytes + " bytes declared, the DLL takes " + decorated[method.Name]);
                checkedCount++;
            }
            Expect(checkedCount >= 26, checkedCount + " declarations found");
        });

        Check("a scan sent with the tool over a socat line arrives as a Scanned event", () =>
        {
            string scanner = Path.Combine(work, "scanner"), host = Path.Combine(work, "host");
            File.Delete(scanner);
            File.Delete(host);
            var socat = Process.Start(new ProcessStartInfo("socat",
                "pty,raw,echo=0,link=" + scanner + " pty,raw,echo=0,link=" + host) { UseShellExecute = false });
            try
            {
                var deadline = DateTime.UtcNow.AddSeconds(20);
                while (!(File.Exists(scanner) && File.Exists(host))) {
                    Expect(DateTime.UtcNow < deadline, "socat made no pair");
                    System.Threading.Thread.Sleep(20);
                }
                var scans = new System.Collections.Concurrent.BlockingCollection<ScanEventArgs>();
                var opened = new System.Threading.ManualResetEventSlim();
                var closed = new System.Threading.ManualResetEventSlim();
                using (var reader = new ScannerReader(host, new ReaderOptions { Terminator = ReaderOptions.CR }))
                {
                    reader.Opened += (sender, e) => opened.Set();
                    reader.Scanned += (sender, e) => scans.Add(e);
                    reader.Closed += (sender, e) => closed.Set();
                    reader.Open();
                    Expect(opened.Wait(20000), "no Opened event");
                    var send = Process.Start(new ProcessStartInfo(tool, "send --port " + scanner + " --cr text \"from the tool\"")
                                             { UseShellExecute = false });
                    Expect(send.WaitForExit(20000) && send.ExitCode == 0, "palvix send failed");
                    ScanEventArgs scan;
                    Expect(scans.TryTake(out scan, 20000), "no Scanned event");
                    Expect(Encoding.ASCII.GetString(scan.Data) == "from the tool" && scan.Number == 1 && !scan.IsPayload,
                           "scan " + scan.Number + ": " + Encoding.ASCII.GetString(scan.Data));
                }
                Expect(closed.Wait(20000), "no Closed event after Dispose");
            }
            finally
            {
                socat.Kill();
                socat.WaitForExit();
            }
        });

        Check("a port that is not there says why", () =>
        {
            try
            {
                new ScannerReader(Path.Combine(work, "no-such-port")).Open();
                throw new Exception("it opened");
            }
            catch (PalvixReaderException error)
            {
                Expect(error.Status == 1 && error.Message.Contains("no such"), error.Message);
            }
        });

        Console.WriteLine(passed + " passed, " + failed + " failed");
        return failed == 0 ? 0 : 1;
    }
}
