// Declarations of the six Palvix functions for C#.
//
// Two forms of the encoding functions:
//  - AnsiBStr: the marshaller turns the returned BSTR of single-byte
//    characters into a string and frees it. Works with .NET on Windows;
//    mono 6.8 does not implement AnsiBStr returns.
//  - IntPtr: the result taken as a pointer, copied and freed by TakeResult.
//    Works everywhere, including mono on Linux (libpalvix.so).
// "palvix" finds Palvix.dll on Windows (names are not case-sensitive there)
// and libpalvix.so on Linux.
using System;
using System.Runtime.InteropServices;

namespace PalvixInterop
{
    // The window handle form, for Windows (.NET, WinForms or WPF).
    public static class Palvix
    {
        const string Library = "palvix";

        [DllImport(Library, CallingConvention = CallingConvention.StdCall, CharSet = CharSet.Ansi)]
        [return: MarshalAs(UnmanagedType.AnsiBStr)]
        public static extern string EnQrText(string text, string outPath);

        [DllImport(Library, EntryPoint = "Palvix", CallingConvention = CallingConvention.StdCall,
                   CharSet = CharSet.Ansi)]
        [return: MarshalAs(UnmanagedType.AnsiBStr)]
        public static extern string EncodeFile(string inPath, string outPath);

        [DllImport(Library, CallingConvention = CallingConvention.StdCall, CharSet = CharSet.Ansi)]
        [return: MarshalAs(UnmanagedType.AnsiBStr)]
        public static extern string MakeQrCode(string textPath, string imagePath, string otherPath,
                                               string outPath);

        [DllImport(Library, CallingConvention = CallingConvention.StdCall, CharSet = CharSet.Ansi)]
        public static extern int SetQrConFile(string path);

        // window: the Handle of the form that gets WM_KEYDOWN with key code 255.
        [DllImport(Library, CallingConvention = CallingConvention.StdCall, CharSet = CharSet.Ansi)]
        public static extern int InitRead(IntPtr window, string folder);

        [DllImport(Library, CallingConvention = CallingConvention.StdCall)]
        public static extern int CloseRead();

        public const int ScanKey = 255;
    }

    // The IntPtr form of the encoding functions, and InitRead with a handler
    // for Linux.
    public static class PalvixRaw
    {
        const string Library = "palvix";

        [DllImport(Library, CallingConvention = CallingConvention.StdCall, CharSet = CharSet.Ansi)]
        public static extern IntPtr EnQrText(string text, string outPath);

        [DllImport(Library, EntryPoint = "Palvix", CallingConvention = CallingConvention.StdCall,
                   CharSet = CharSet.Ansi)]
        public static extern IntPtr EncodeFile(string inPath, string outPath);

        [DllImport(Library, CallingConvention = CallingConvention.StdCall, CharSet = CharSet.Ansi)]
        public static extern IntPtr MakeQrCode(string textPath, string imagePath, string otherPath,
                                               string outPath);

        // Linux: called on the reader's thread with (0x0100, 255, 0) per scan.
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
        public delegate void ScanHandler(uint message, UIntPtr wParam, IntPtr lParam);

        [DllImport(Library, EntryPoint = "InitRead", CharSet = CharSet.Ansi)]
        public static extern int InitReadWithHandler(ScanHandler handler, string folder);

        [DllImport(Library, EntryPoint = "PalvixFreeString")]
        static extern void FreeOnLinux(IntPtr result);

        // Copies a result and frees it: the caller owns every result. Its
        // length in bytes stands in the 4 bytes before it, as in any BSTR.
        public static string TakeResult(IntPtr result)
        {
            int length = Marshal.ReadInt32(result, -4);
            string text = Marshal.PtrToStringAnsi(result, length);
            if (Environment.OSVersion.Platform == PlatformID.Win32NT)
                Marshal.FreeBSTR(result);
            else
                FreeOnLinux(result);
            return text;
        }
    }
}
