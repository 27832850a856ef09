using System;
using System.Text;

namespace Palvix
{
    // The error-correction levels, as a QR Code names them.
    public enum Level { L, M, Q, H }

    // Encodes data as a QR Code symbol in memory: the smallest version that
    // holds it at the level, with the segments and the mask that
    // palvix_encode and the old encoding functions choose. Any number of
    // threads may encode at once.
    public static class PalvixEncoder
    {
        public static Symbol Encode(byte[] data, Level level = Level.M)
        {
            if (data == null) throw new ArgumentNullException(nameof(data));
            if (data.Length == 0) throw new PalvixException(PalvixStatus.Empty, "encode: nothing to encode");
            byte levelLetter = (byte)"LMQH"[(int)level];
            SymbolHandle handle;
            int status = Native.Encode(data, levelLetter, out handle);
            if (status != (int)PalvixStatus.Ok)
            {
                handle?.Dispose();
                PalvixException.ThrowFor(status, "encode");
            }
            return new Symbol(handle, level);
        }

        // A text as its UTF-8 bytes.
        public static Symbol Encode(string text, Level level = Level.M)
        {
            if (text == null) throw new ArgumentNullException(nameof(text));
            return Encode(new UTF8Encoding(false).GetBytes(text), level);
        }
    }
}
