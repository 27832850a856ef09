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

        public override bool IsInvalid => handle == IntPtr.Zero;

        protected override bool ReleaseHandle()
        {
            Native.Free(handle);
            return true;
        }
    }
}
