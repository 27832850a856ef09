// Options per symbol, as palvix.h's PalvixOptions has them. Null members
// take the library's defaults, which give palvix_encode's own symbol.
using System;
using System.Collections.Generic;
using System.Runtime.InteropServices;

namespace Palvix
{
    public enum SymbolKind { QR = 0, MicroQR = 1, RMQR = 2 }
    public enum Segmentation { Compatible = 0, Smallest = 1, Bytes = 2 }
    public enum EciPolicy { None = 0, Utf8WhenNeeded = 1, Utf8 = 2, Designator = 3 }
    public enum Kanji { None = 0, WhereShorter = 1, All = 2 }
    public enum SegmentMode { Numeric = 1, Alphanumeric = 2, Byte = 4, Kanji = 8 }

    public sealed class EncodeOptions
    {
        public Level Level { get; set; } = Level.M;
        public SymbolKind Kind { get; set; } = SymbolKind.QR;
        public Segmentation Segmentation { get; set; } = Segmentation.Compatible;
        public EciPolicy Eci { get; set; } = EciPolicy.None;
        public int EciDesignator { get; set; }
        public Kanji Kanji { get; set; } = Kanji.None;
        public int? MinVersion { get; set; }
        public int? MaxVersion { get; set; }
        public int? Mask { get; set; }
        public bool Boost { get; set; }
        public bool Gs1 { get; set; }                  // FNC1 in first position
        public int? ApplicationIndicator { get; set; } // FNC1 in second position: 0-99, or a letter + 100
        public int RmqrHeight { get; set; }
        public int RmqrWidth { get; set; }

        internal NativeOptions ToNative(bool structuredAppend)
        {
            var native = new NativeOptions();
            int status = Native.InitOptions(ref native);
            PalvixException.ThrowFor(status, "options");
            native.level = (byte)"LMQH"[(int)Level];
            native.kind = (int)Kind;
            native.segmentation = (int)Segmentation;
            native.eci = (int)Eci;
            native.eci_designator = EciDesignator;
            native.kanji = (int)Kanji;
            if (MinVersion.HasValue) native.min_version = MinVersion.Value;
            if (MaxVersion.HasValue) native.max_version = MaxVersion.Value;
            if (Mask.HasValue) native.mask = Mask.Value;
            native.boost = Boost ? 1 : 0;
            if (Gs1) native.fnc1 = 1;
            if (ApplicationIndicator.HasValue)
            {
                native.fnc1 = 2;
                native.application_indicator = ApplicationIndicator.Value;
            }
            native.structured_append = structuredAppend ? 1 : 0;
            native.rmqr_height = RmqrHeight;
            native.rmqr_width = RmqrWidth;
            return native;
        }
    }

    // A data segment of a symbol: its mode and the count its count field holds.
    public struct Segment
    {
        public SegmentMode Mode;
        public int Characters;
    }

    // A symbol's place in a structured append sequence.
    public struct SequencePlace
    {
        public int Position;  // from 0
        public int Total;
        public int Parity;    // the XOR of every data byte of the whole message
    }

    // palvix.h's PalvixOptions, field for field.
    [StructLayout(LayoutKind.Sequential)]
    internal struct NativeOptions
    {
        public uint size;
        public int kind;
        public byte level;
        public int segmentation, eci, eci_designator, kanji, min_version, max_version, mask, boost, fnc1,
                   application_indicator, structured_append, rmqr_height, rmqr_width;
    }
}
