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

        // One symbol with options (null: the defaults).
        public static Symbol Encode(byte[] data, EncodeOptions options)
        {
            if (data == null) throw new ArgumentNullException(nameof(data));
            options = options ?? new EncodeOptions();
            NativeOptions native = options.ToNative(false);
            SymbolHandle handle;
            int status = Native.EncodeWithOptions(data, ref native, out handle);
            if (status != (int)PalvixStatus.Ok)
            {
                handle?.Dispose();
                PalvixException.ThrowFor(status, "encode");
            }
            return new Symbol(handle, options.Level);
        }

        // A text as its UTF-8 bytes, with ECI 26 declared when it is not
        // ASCII unless the options say otherwise.
        public static Symbol Encode(string text, EncodeOptions options)
        {
            if (text == null) throw new ArgumentNullException(nameof(text));
            return Encode(new UTF8Encoding(false).GetBytes(text), options);
        }

        // The data over a structured append sequence of at most 16 symbols of
        // at most options.MaxVersion (one plain symbol when one holds it all).
        public static Symbol[] EncodeSequence(byte[] data, EncodeOptions options)
        {
            if (data == null) throw new ArgumentNullException(nameof(data));
            if (options == null || !options.MaxVersion.HasValue)
                throw new ArgumentException("a sequence needs options.MaxVersion, the largest version of its symbols");
            NativeOptions native = options.ToNative(true);
            SymbolListHandle list;
            int status = Native.EncodeSymbols(data, ref native, out list);
            if (status != (int)PalvixStatus.Ok)
            {
                list?.Dispose();
                PalvixException.ThrowFor(status, "encode");
            }
            var symbols = new Symbol[Native.SymbolsCount(list)];
            for (int i = 0; i < symbols.Length; i++)
                symbols[i] = new Symbol(new SymbolHandle(Native.SymbolsAt(list, i)), options.Level, list);
            return symbols;
        }

        // A text as its UTF-8 bytes.
        public static Symbol Encode(string text, Level level = Level.M)
        {
            if (text == null) throw new ArgumentNullException(nameof(text));
            return Encode(new UTF8Encoding(false).GetBytes(text), level);
        }
    }
}
