// The C functions of libpalvix, declared twice: once for Windows, where
// Palvix.dll's exports are stdcall (the 32-bit DLL decorates them as
// name@bytes, which its .def file maps to the plain names), and once for
// Linux's libpalvix.so.1. Native picks one per process.
using System;
using System.IO;
using System.Runtime.InteropServices;

namespace Palvix
{
    internal static class WindowsExports
    {
        private const string Dll = "Palvix.dll";

        [DllImport(Dll, CallingConvention = CallingConvention.StdCall)]
        internal static extern int palvix_encode(byte[] data, UIntPtr length, byte level, out SymbolHandle symbol);
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall)]
        internal static extern int palvix_symbol_side(SymbolHandle symbol);
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall)]
        internal static extern int palvix_symbol_version(SymbolHandle symbol);
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall)]
        internal static extern int palvix_symbol_mask(SymbolHandle symbol);
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall)]
        internal static extern int palvix_symbol_module(SymbolHandle symbol, int x, int y);
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall)]
        internal static extern void palvix_symbol_free(IntPtr symbol);
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall)]
        internal static extern int palvix_symbol_bmp(SymbolHandle symbol, int scale, int margin, out IntPtr bytes,
                                                     out UIntPtr length);
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall)]
        internal static extern void palvix_free(IntPtr bytes);


        [DllImport(Dll, CallingConvention = CallingConvention.StdCall)]
        internal static extern int palvix_options_init(ref NativeOptions options, uint size);
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall)]
        internal static extern int palvix_encode_with_options(byte[] data, UIntPtr length, ref NativeOptions options,
                                                              out SymbolHandle symbol);
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall)]
        internal static extern int palvix_encode_symbols(byte[] data, UIntPtr length, ref NativeOptions options,
                                                         out SymbolListHandle symbols);
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall)]
        internal static extern int palvix_symbols_count(SymbolListHandle symbols);
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall)]
        internal static extern IntPtr palvix_symbols_at(SymbolListHandle symbols, int index);
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall)]
        internal static extern void palvix_symbols_free(IntPtr symbols);
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall)]
        internal static extern int palvix_symbol_kind(SymbolHandle symbol);
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall)]
        internal static extern IntPtr palvix_symbol_version_name(SymbolHandle symbol);
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall)]
        internal static extern int palvix_symbol_width(SymbolHandle symbol);
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall)]
        internal static extern int palvix_symbol_height(SymbolHandle symbol);
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall)]
        internal static extern byte palvix_symbol_level(SymbolHandle symbol);
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall)]
        internal static extern int palvix_symbol_segment_count(SymbolHandle symbol);
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall)]
        internal static extern int palvix_symbol_segment(SymbolHandle symbol, int index, out int mode, out int characters);
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall)]
        internal static extern int palvix_symbol_sequence(SymbolHandle symbol, out int position, out int total,
                                                          out int parity);

        [DllImport("kernel32.dll", CharSet = CharSet.Unicode, SetLastError = true)]
        internal static extern IntPtr LoadLibraryW(string path);
    }

    internal static class LinuxExports
    {
        private const string Library = "libpalvix.so.1";

        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
        internal static extern int palvix_encode(byte[] data, UIntPtr length, byte level, out SymbolHandle symbol);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
        internal static extern int palvix_symbol_side(SymbolHandle symbol);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
        internal static extern int palvix_symbol_version(SymbolHandle symbol);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
        internal static extern int palvix_symbol_mask(SymbolHandle symbol);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
        internal static extern int palvix_symbol_module(SymbolHandle symbol, int x, int y);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
        internal static extern void palvix_symbol_free(IntPtr symbol);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
        internal static extern int palvix_symbol_bmp(SymbolHandle symbol, int scale, int margin, out IntPtr bytes,
                                                     out UIntPtr length);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
        internal static extern void palvix_free(IntPtr bytes);

        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
        internal static extern int palvix_options_init(ref NativeOptions options, uint size);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
        internal static extern int palvix_encode_with_options(byte[] data, UIntPtr length, ref NativeOptions options,
                                                              out SymbolHandle symbol);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
        internal static extern int palvix_encode_symbols(byte[] data, UIntPtr length, ref NativeOptions options,
                                                         out SymbolListHandle symbols);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
        internal static extern int palvix_symbols_count(SymbolListHandle symbols);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
        internal static extern IntPtr palvix_symbols_at(SymbolListHandle symbols, int index);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
        internal static extern void palvix_symbols_free(IntPtr symbols);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
        internal static extern int palvix_symbol_kind(SymbolHandle symbol);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
        internal static extern IntPtr palvix_symbol_version_name(SymbolHandle symbol);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
        internal static extern int palvix_symbol_width(SymbolHandle symbol);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
        internal static extern int palvix_symbol_height(SymbolHandle symbol);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
        internal static extern byte palvix_symbol_level(SymbolHandle symbol);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
        internal static extern int palvix_symbol_segment_count(SymbolHandle symbol);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
        internal static extern int palvix_symbol_segment(SymbolHandle symbol, int index, out int mode, out int characters);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
        internal static extern int palvix_symbol_sequence(SymbolHandle symbol, out int position, out int total,
                                                          out int parity);
    }

    internal static class Native
    {
        internal static readonly bool OnWindows = Environment.OSVersion.Platform == PlatformID.Win32NT;

        static Native()
        {
            if (!OnWindows) return;
            // The DLL of this process's width, from x86\ or x64\ beside this
            // assembly when it is there; the declarations above then find it
            // loaded by name. Otherwise Windows' own search finds Palvix.dll.
            string folder = Path.GetDirectoryName(typeof(Native).Assembly.Location) ?? "";
            string width = IntPtr.Size == 8 ? "x64" : "x86";
            string candidate = Path.Combine(Path.Combine(folder, width), "Palvix.dll");
            if (File.Exists(candidate)) WindowsExports.LoadLibraryW(candidate);
        }

        internal static int Encode(byte[] data, byte level, out SymbolHandle symbol) =>
            OnWindows ? WindowsExports.palvix_encode(data, (UIntPtr)data.Length, level, out symbol)
                      : LinuxExports.palvix_encode(data, (UIntPtr)data.Length, level, out symbol);
        internal static int Side(SymbolHandle symbol) =>
            OnWindows ? WindowsExports.palvix_symbol_side(symbol) : LinuxExports.palvix_symbol_side(symbol);
        internal static int Version(SymbolHandle symbol) =>
            OnWindows ? WindowsExports.palvix_symbol_version(symbol) : LinuxExports.palvix_symbol_version(symbol);
        internal static int Mask(SymbolHandle symbol) =>
            OnWindows ? WindowsExports.palvix_symbol_mask(symbol) : LinuxExports.palvix_symbol_mask(symbol);
        internal static int InitOptions(ref NativeOptions options)
        {
            uint size = (uint)Marshal.SizeOf(typeof(NativeOptions));
            return OnWindows ? WindowsExports.palvix_options_init(ref options, size)
                             : LinuxExports.palvix_options_init(ref options, size);
        }
        internal static int EncodeWithOptions(byte[] data, ref NativeOptions options, out SymbolHandle symbol) =>
            OnWindows ? WindowsExports.palvix_encode_with_options(data, (UIntPtr)data.Length, ref options, out symbol)
                      : LinuxExports.palvix_encode_with_options(data, (UIntPtr)data.Length, ref options, out symbol);
        internal static int EncodeSymbols(byte[] data, ref NativeOptions options, out SymbolListHandle symbols) =>
            OnWindows ? WindowsExports.palvix_encode_symbols(data, (UIntPtr)data.Length, ref options, out symbols)
                      : LinuxExports.palvix_encode_symbols(data, (UIntPtr)data.Length, ref options, out symbols);
        internal static int SymbolsCount(SymbolListHandle symbols) =>
            OnWindows ? WindowsExports.palvix_symbols_count(symbols) : LinuxExports.palvix_symbols_count(symbols);
        internal static IntPtr SymbolsAt(SymbolListHandle symbols, int index) =>
            OnWindows ? WindowsExports.palvix_symbols_at(symbols, index) : LinuxExports.palvix_symbols_at(symbols, index);
        internal static void FreeSymbols(IntPtr symbols)
        {
            if (OnWindows) WindowsExports.palvix_symbols_free(symbols);
            else LinuxExports.palvix_symbols_free(symbols);
        }
        internal static int Kind(SymbolHandle symbol) =>
            OnWindows ? WindowsExports.palvix_symbol_kind(symbol) : LinuxExports.palvix_symbol_kind(symbol);
        internal static string VersionName(SymbolHandle symbol) =>
            Marshal.PtrToStringAnsi(OnWindows ? WindowsExports.palvix_symbol_version_name(symbol)
                                              : LinuxExports.palvix_symbol_version_name(symbol));
        internal static int Width(SymbolHandle symbol) =>
            OnWindows ? WindowsExports.palvix_symbol_width(symbol) : LinuxExports.palvix_symbol_width(symbol);
        internal static int Height(SymbolHandle symbol) =>
            OnWindows ? WindowsExports.palvix_symbol_height(symbol) : LinuxExports.palvix_symbol_height(symbol);
        internal static char LevelOf(SymbolHandle symbol) =>
            (char)(OnWindows ? WindowsExports.palvix_symbol_level(symbol) : LinuxExports.palvix_symbol_level(symbol));
        internal static int SegmentCount(SymbolHandle symbol) =>
            OnWindows ? WindowsExports.palvix_symbol_segment_count(symbol) : LinuxExports.palvix_symbol_segment_count(symbol);
        internal static void Segment(SymbolHandle symbol, int index, out int mode, out int characters)
        {
            if (OnWindows) WindowsExports.palvix_symbol_segment(symbol, index, out mode, out characters);
            else LinuxExports.palvix_symbol_segment(symbol, index, out mode, out characters);
        }
        internal static bool Sequence(SymbolHandle symbol, out int position, out int total, out int parity) =>
            (OnWindows ? WindowsExports.palvix_symbol_sequence(symbol, out position, out total, out parity)
                       : LinuxExports.palvix_symbol_sequence(symbol, out position, out total, out parity)) != 0;

        internal static void Free(IntPtr symbol)
        {
            if (OnWindows) WindowsExports.palvix_symbol_free(symbol);
            else LinuxExports.palvix_symbol_free(symbol);
        }

        internal static byte[] Bitmap(SymbolHandle symbol, int scale, int margin)
        {
            IntPtr bytes;
            UIntPtr length;
            int status = OnWindows ? WindowsExports.palvix_symbol_bmp(symbol, scale, margin, out bytes, out length)
                                   : LinuxExports.palvix_symbol_bmp(symbol, scale, margin, out bytes, out length);
            PalvixException.ThrowFor(status, "bitmap");
            try
            {
                var copy = new byte[(long)length.ToUInt64()];
                Marshal.Copy(bytes, copy, 0, copy.Length);
                return copy;
            }
            finally
            {
                if (OnWindows) WindowsExports.palvix_free(bytes);
                else LinuxExports.palvix_free(bytes);
            }
        }
    }

    // A symbol of the library, freed exactly once by the runtime's
    // SafeHandle rules, even when the Symbol holding it is never disposed.
    internal sealed class SymbolHandle : SafeHandle
    {
        private SymbolHandle() : base(IntPtr.Zero, true) { }

        // A symbol of a list: the list frees it.
        internal SymbolHandle(IntPtr listed) : base(IntPtr.Zero, false) { SetHandle(listed); }

        public override bool IsInvalid => handle == IntPtr.Zero;

        protected override bool ReleaseHandle()
        {
            Native.Free(handle);
            return true;
        }
    }
}

namespace Palvix
{
    // A list of symbols of palvix_encode_symbols, freed with its symbols.
    internal sealed class SymbolListHandle : SafeHandle
    {
        private SymbolListHandle() : base(IntPtr.Zero, true) { }

        public override bool IsInvalid => handle == IntPtr.Zero;

        protected override bool ReleaseHandle()
        {
            Native.FreeSymbols(handle);
            return true;
        }
    }
}
