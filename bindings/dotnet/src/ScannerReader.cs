// Scanner readers: a serial port read on a thread of the library's own, its
// events raised as .NET events on that thread.
using System;
using System.Runtime.InteropServices;

namespace Palvix
{
    public enum Parity { None = 0, Odd = 1, Even = 2, Mark = 3, Space = 4 }
    public enum FlowControl { None = 0, RtsCts = 1, XonXoff = 2 }

    // How a reader opens its port and frames its scans. A Terminator ends
    // each scan at the scanner's suffix (taken off); without one a scan ends
    // after SilenceMs of silence, and a Suffix given is taken off the end.
    public sealed class ReaderOptions
    {
        public int Baud { get; set; } = 9600;
        public int DataBits { get; set; } = 8;
        public Parity Parity { get; set; } = Parity.None;
        public int StopBits { get; set; } = 1;
        public FlowControl Flow { get; set; } = FlowControl.None;
        public bool Dtr { get; set; } = true;
        public bool Rts { get; set; } = true;
        public byte[] Terminator { get; set; }
        public byte[] Suffix { get; set; }
        public int SilenceMs { get; set; } = 200;
        public bool SymbologyIds { get; set; }
        public string PartFolder { get; set; }   // temp.txt, temp.img, temp.oth there when set
        public bool Reconnect { get; set; }
        public int ReconnectMs { get; set; } = 1000;

        public static readonly byte[] CR = { 0x0D }, LF = { 0x0A }, CRLF = { 0x0D, 0x0A }, ETX = { 0x03 };
    }

    public sealed class ScanEventArgs : EventArgs
    {
        internal ScanEventArgs(long number, byte[] data, string symbology, bool isPayload, byte[][] parts)
        {
            Number = number;
            Data = data;
            Symbology = symbology;
            IsPayload = isPayload;
            Parts = parts;
        }

        public long Number { get; }           // 1 for the reader's first scan
        public byte[] Data { get; }           // without symbology identifier and suffix
        public string Symbology { get; }      // "]Q1" ..., or ""
        public bool IsPayload { get; }        // a three-part payload: Parts holds text, image, other
        public byte[][] Parts { get; }
    }

    public sealed class LineEventArgs : EventArgs
    {
        internal LineEventArgs(int systemError) { SystemError = systemError; }

        public int SystemError { get; }       // errno or the Windows error code; 0 for a hang-up
    }

    // new ScannerReader(port, options), then the handlers, then Open().
    // Dispose stops it: the frame in hand still arrives, then Closed.
    public sealed class ScannerReader : IDisposable
    {
        private readonly string port;
        private readonly ReaderOptions options;
        private IntPtr reader;
        // Kept alive as long as the library may call them.
        private readonly LinuxReaderExports.Callback linuxCallback;
        private readonly WindowsReaderExports.Callback windowsCallback;

        public event EventHandler Opened;
        public event EventHandler<ScanEventArgs> Scanned;
        public event EventHandler<LineEventArgs> Lost;
        public event EventHandler Back;
        public event EventHandler Closed;

        public ScannerReader(string port, ReaderOptions options = null)
        {
            this.port = port ?? throw new ArgumentNullException(nameof(port));
            this.options = options ?? new ReaderOptions();
            linuxCallback = OnEvent;
            windowsCallback = OnEvent;
        }

        public void Open()
        {
            if (reader != IntPtr.Zero) throw new InvalidOperationException("the reader is open");
            var native = new NativeReaderOptions();
            native.size = (uint)Marshal.SizeOf(typeof(NativeReaderOptions));
            ReaderNative.InitOptions(ref native);
            native.baud_rate = options.Baud;
            native.data_bits = options.DataBits;
            native.parity = (int)options.Parity;
            native.stop_bits = options.StopBits;
            native.flow_control = (int)options.Flow;
            native.dtr = options.Dtr ? 1 : 0;
            native.rts = options.Rts ? 1 : 0;
            native.silence_ms = (uint)options.SilenceMs;
            byte[] ending = options.Terminator ?? options.Suffix;
            native.suffix = new byte[2];
            native.suffix_length = 0;
            if (ending != null)
            {
                if (ending.Length < 1 || ending.Length > 2) throw new ArgumentException("a suffix is one or two bytes");
                Array.Copy(ending, native.suffix, ending.Length);
                native.suffix_length = (uint)ending.Length;
            }
            native.framing = options.Terminator != null ? 1 : 0;
            native.symbology_ids = options.SymbologyIds ? 1 : 0;
            native.reconnect = options.Reconnect ? 1 : 0;
            native.reconnect_ms = (uint)options.ReconnectMs;
            native.part_folder = options.PartFolder == null ? IntPtr.Zero : Marshal.StringToHGlobalAnsi(options.PartFolder);
            try
            {
                int status = ReaderNative.Open(port, ref native, linuxCallback, windowsCallback, out reader);
                if (status != 0) throw new PalvixReaderException(status, port + ": " + ReaderNative.Describe(status));
            }
            finally
            {
                if (native.part_folder != IntPtr.Zero) Marshal.FreeHGlobal(native.part_folder);  // copied at open
            }
        }

        // Sends bytes to the scanner: a command, or a test playing one.
        public void Write(byte[] bytes)
        {
            int status = ReaderNative.Write(reader, bytes);
            if (status != 0) throw new PalvixReaderException(status, port + ": " + ReaderNative.Describe(status));
        }

        public void Dispose()
        {
            IntPtr open = reader;
            reader = IntPtr.Zero;
            if (open != IntPtr.Zero) ReaderNative.Close(open);
        }

        private void OnEvent(IntPtr eventPointer, IntPtr user)
        {
            var e = (NativeReaderEvent)Marshal.PtrToStructure(eventPointer, typeof(NativeReaderEvent));
            switch (e.kind)
            {
                case 1: Opened?.Invoke(this, EventArgs.Empty); break;
                case 2: Scanned?.Invoke(this, ScanOf(e)); break;
                case 3: Lost?.Invoke(this, new LineEventArgs(e.system_error)); break;
                case 4: Back?.Invoke(this, EventArgs.Empty); break;
                case 5: Closed?.Invoke(this, EventArgs.Empty); break;
            }
        }

        private static byte[] Copy(IntPtr bytes, UIntPtr length)
        {
            var copy = new byte[(long)length.ToUInt64()];
            if (copy.Length > 0) Marshal.Copy(bytes, copy, 0, copy.Length);
            return copy;
        }

        private static ScanEventArgs ScanOf(NativeReaderEvent e)
        {
            var parts = new byte[3][];
            for (int i = 0; i < 3; i++) parts[i] = Copy(e.parts[i].bytes, e.parts[i].length);
            string symbology = System.Text.Encoding.ASCII.GetString(e.symbology).TrimEnd('\0');
            return new ScanEventArgs((long)e.scan_number, Copy(e.data, e.data_length), symbology, e.payload != 0, parts);
        }
    }

    public sealed class PalvixReaderException : Exception
    {
        public PalvixReaderException(int status, string message) : base(message) { Status = status; }

        // palvix.h's PalvixReaderStatus: 1 no such port, 2 no permission, 3 busy, ...
        public int Status { get; }
    }

    // palvix.h's structures, field for field.
    [StructLayout(LayoutKind.Sequential)]
    internal struct NativeReaderOptions
    {
        public uint size;
        public int baud_rate, data_bits, parity, stop_bits, flow_control, dtr, rts, framing;
        public uint silence_ms;
        [MarshalAs(UnmanagedType.ByValArray, SizeConst = 2)] public byte[] suffix;
        public uint suffix_length;
        public int symbology_ids;
        public IntPtr part_folder;
        public int reconnect;
        public uint reconnect_ms;
    }

    [StructLayout(LayoutKind.Sequential)]
    internal struct NativeScanPart
    {
        public IntPtr bytes;
        public UIntPtr length;
        public int file, file_error;
    }

    [StructLayout(LayoutKind.Sequential)]
    internal struct NativeReaderEvent
    {
        public uint size;
        public int kind;
        public IntPtr reader, port;
        public ulong scan_number;
        public IntPtr data;
        public UIntPtr data_length;
        [MarshalAs(UnmanagedType.ByValArray, SizeConst = 4)] public byte[] symbology;
        public int payload;
        [MarshalAs(UnmanagedType.ByValArray, SizeConst = 3)] public NativeScanPart[] parts;
        public int system_error;
    }

    internal static class WindowsReaderExports
    {
        private const string Dll = "Palvix.dll";

        [UnmanagedFunctionPointer(CallingConvention.StdCall)]
        internal delegate void Callback(IntPtr readerEvent, IntPtr user);

        [DllImport(Dll, CallingConvention = CallingConvention.StdCall)]
        internal static extern void palvix_reader_options_init(ref NativeReaderOptions options);
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, CharSet = CharSet.Ansi)]
        internal static extern int palvix_reader_open(string port, ref NativeReaderOptions options, Callback callback,
                                                      IntPtr user, out IntPtr reader);
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall)]
        internal static extern void palvix_reader_close(IntPtr reader);
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall)]
        internal static extern int palvix_reader_write(IntPtr reader, byte[] bytes, UIntPtr length);
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall)]
        internal static extern IntPtr palvix_reader_describe(int status);
    }

    internal static class LinuxReaderExports
    {
        private const string Library = "libpalvix.so.1";

        [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
        internal delegate void Callback(IntPtr readerEvent, IntPtr user);

        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
        internal static extern void palvix_reader_options_init(ref NativeReaderOptions options);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi)]
        internal static extern int palvix_reader_open(string port, ref NativeReaderOptions options, Callback callback,
                                                      IntPtr user, out IntPtr reader);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
        internal static extern void palvix_reader_close(IntPtr reader);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
        internal static extern int palvix_reader_write(IntPtr reader, byte[] bytes, UIntPtr length);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
        internal static extern IntPtr palvix_reader_describe(int status);
    }

    internal static class ReaderNative
    {
        internal static void InitOptions(ref NativeReaderOptions options)
        {
            options.suffix = new byte[2];
            if (Native.OnWindows) WindowsReaderExports.palvix_reader_options_init(ref options);
            else LinuxReaderExports.palvix_reader_options_init(ref options);
        }

        internal static int Open(string port, ref NativeReaderOptions options, LinuxReaderExports.Callback linux,
                                 WindowsReaderExports.Callback windows, out IntPtr reader) =>
            Native.OnWindows ? WindowsReaderExports.palvix_reader_open(port, ref options, windows, IntPtr.Zero, out reader)
                             : LinuxReaderExports.palvix_reader_open(port, ref options, linux, IntPtr.Zero, out reader);

        internal static void Close(IntPtr reader)
        {
            if (Native.OnWindows) WindowsReaderExports.palvix_reader_close(reader);
            else LinuxReaderExports.palvix_reader_close(reader);
        }

        internal static int Write(IntPtr reader, byte[] bytes) =>
            Native.OnWindows ? WindowsReaderExports.palvix_reader_write(reader, bytes, (UIntPtr)bytes.Length)
                             : LinuxReaderExports.palvix_reader_write(reader, bytes, (UIntPtr)bytes.Length);

        internal static string Describe(int status) =>
            Marshal.PtrToStringAnsi(Native.OnWindows ? WindowsReaderExports.palvix_reader_describe(status)
                                                     : LinuxReaderExports.palvix_reader_describe(status));
    }
}
