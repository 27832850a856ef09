// A console host in C#: encodes a text with the IntPtr form and prints the
// bitmap's path; with a settings file, prints the Scale it holds.
//   mono Demo.exe TEXT OUT.bmp [SETTINGS.ini]
using System;
using PalvixInterop;

static class Demo
{
    static int Main(string[] args)
    {
        if (args.Length >= 3)
            Console.WriteLine("scale: " + Palvix.SetQrConFile(args[2]));
        // Give the output path in full: under mono the "host program" is the
        // mono runtime, and the default TempQr.bmp would go to its folder.
        string path = PalvixRaw.TakeResult(PalvixRaw.EnQrText(args[0], args[1]));
        if (path == "")
        {
            Console.Error.WriteLine("nothing encoded");
            return 1;
        }
        Console.WriteLine(path);
        Console.WriteLine("closed: " + Palvix.CloseRead());
        return 0;
    }
}
