import os
import shutil
import subprocess
from pathlib import Path

import pytest


@pytest.fixture(scope="session")
def vectors() -> Path:
    """The repository's reference symbols (tests/vectors/encode)."""
    return Path(os.environ["PALVIX_TEST_VECTORS"]) / "encode"


def zbar_read(image: Path) -> bytes:
    """The raw bytes zbarimg reads from a QR symbol in image (testing.md's flags)."""
    zbarimg = shutil.which("zbarimg")
    assert zbarimg, "zbarimg (Debian zbar-tools) is needed to read the symbols back"
    done = subprocess.run([zbarimg, "--raw", "-q", "-Sdisable", "-Sqrcode.enable", "-Sbinary", str(image)],
                          capture_output=True, check=True)
    return done.stdout
