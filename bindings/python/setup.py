"""The wheel carries libpalvix for one platform, so it is tagged for that
platform (py3-none-linux_x86_64, ...) but for any Python 3: the package
itself is pure Python and reaches the library through ctypes."""
from setuptools import setup
from setuptools.dist import Distribution
from wheel.bdist_wheel import bdist_wheel


class WithLibrary(Distribution):
    """Installed where platform code goes, as the library inside is."""

    def has_ext_modules(self):
        return True


class PlatformWheel(bdist_wheel):
    def get_tag(self):
        _, _, platform = super().get_tag()
        return "py3", "none", platform


setup(distclass=WithLibrary, cmdclass={"bdist_wheel": PlatformWheel})
