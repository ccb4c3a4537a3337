# The compiled part of the package, brixo95._core, is built by the project's CMake build
# (one place for its sources and flags: -std=c++20 -ffp-contract=off) and copied into the
# wheel with the PDF plugin it loads. The version is the project's.
import os
import pathlib
import re
import shutil
import subprocess
import sys
import sysconfig

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

HERE = pathlib.Path(__file__).resolve().parent
ROOT = HERE.parent


def project_version():
    found = re.search(r"project\(brixo95 VERSION ([0-9.]+)", (ROOT / "CMakeLists.txt").read_text())
    if not found:
        sys.exit("setup.py: no project version in CMakeLists.txt")
    return found.group(1)


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        import pybind11

        build = pathlib.Path(self.build_temp).resolve() / "cmake"
        configure = ["cmake", "-S", str(ROOT), "-B", str(build), "-DCMAKE_BUILD_TYPE=Release", "-DBRIXO_BENCH=OFF",
                     "-DBRIXO_PYTHON=ON", f"-DPython3_EXECUTABLE={sys.executable}",
                     f"-Dpybind11_DIR={pybind11.get_cmake_dir()}"]
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL", "4")
        subprocess.run(configure, check=True)
        subprocess.run(["cmake", "--build", str(build), "--target", "brixo95_python", "-j", jobs], check=True)
        package = build / "python" / "brixo95"
        target = pathlib.Path(self.get_ext_fullpath(ext.name))
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copy2(package / ("_core" + sysconfig.get_config_var("EXT_SUFFIX")), target)
        # The PDF renderer, a plugin the core loads from beside itself.
        shutil.copy2(package / "pdf.so", target.parent / "pdf.so")


setup(version=project_version(), ext_modules=[Extension("brixo95._core", sources=[])],
      cmdclass={"build_ext": CMakeBuild})
