using System;

namespace Palvix
{
    // The library's statuses, as palvix.h numbers them.
    public enum PalvixStatus
    {
        Ok = 0,
        Empty = 1,        // no bytes to encode
        TooLong = 2,      // no symbol version holds the bytes at the level
        BadArgument = 3,  // a level, scale or margin out of range
        NoMemory = 4,
        BadOption = 5,        // an option out of range, or options that contradict each other
        VersionTooSmall = 6,  // only a version above the allowed range holds the data
        NotShiftJis = 7,      // Kanji throughout asked for, and the bytes are not Shift-JIS pairs
        LevelNotAllowed = 8,  // the symbol kind has no such level
        UnsupportedKind = 9,  // a kind this library does not make
    }

    // A failure of the library, with the status that says why.
    public sealed class PalvixException : Exception
    {
        public PalvixStatus Status { get; }

        public PalvixException(PalvixStatus status, string message) : base(message) { Status = status; }

        internal static void ThrowFor(int status, string what)
        {
            if (status == (int)PalvixStatus.Ok) return;
            var known = (PalvixStatus)status;
            string reason;
            switch (known)
            {
                case PalvixStatus.Empty: reason = "nothing to encode"; break;
                case PalvixStatus.TooLong: reason = "too long for any symbol at this level"; break;
                case PalvixStatus.BadArgument: reason = "bad argument"; break;
                case PalvixStatus.NoMemory: reason = "out of memory"; break;
                case PalvixStatus.BadOption: reason = "bad option"; break;
                case PalvixStatus.VersionTooSmall: reason = "the data needs a version above the range allowed"; break;
                case PalvixStatus.NotShiftJis: reason = "not Shift-JIS Kanji pairs"; break;
                case PalvixStatus.LevelNotAllowed: reason = "the symbol kind has no such level"; break;
                case PalvixStatus.UnsupportedKind: reason = "a symbol kind this library does not make"; break;
                default: reason = "status " + status; break;
            }
            throw new PalvixException(known, what + ": " + reason);
        }
    }
}
