@echo off
echo Tarnwick Sample Application: the installation is complete.
