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
                default: reason = "status " + status; break;
            }
            throw new PalvixException(known, what + ": " + reason);
        }
    }
}
